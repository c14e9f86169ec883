#!/usr/bin/env bash
# Peak memory of a batch of lexitile-find by the number of racks and of cores: the same
# 1,000, 10,000, 100,000 and 1,000,000 racks of seven tiles (drawn as compare_batch.sh
# draws them) under 2F3 0T7 000, on one core and on all the cores this script may use,
# for each program given (OLD_FIND too, when named), from a warm start.
#   bench/search/batch_memory.sh NEW_FIND [OLD_FIND]
# Needs /usr/bin/time (package time).
set -euo pipefail

# shellcheck source=seeded_racks.sh
source "$(dirname "${BASH_SOURCE[0]}")/seeded_racks.sh"

if [ "$#" -lt 1 ] || [ ! -x /usr/bin/time ]; then
    awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0" >&2
    exit 2
fi
programs=("$@")
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME="$scratch/cache"

SeededRacks 1000000 >"$scratch/racks-1000000.txt"
for count in 1000 10000 100000; do
    head -n "$count" "$scratch/racks-1000000.txt" >"$scratch/racks-$count.txt"
done

# One core (the first this script may use), and all of them.
allowed="$(taskset -pc $$ | sed 's/.*: //')"
first="${allowed%%[,-]*}"
for program in "${programs[@]}"; do
    "$program" CAT >/dev/null # keeps the index for the warm starts
    echo "$program"
    for cores in 1 "$(nproc)"; do
        set="$allowed"
        [ "$cores" -eq 1 ] && set="$first"
        line="  $cores cores:"
        for count in 1000 10000 100000 1000000; do
            kib="$( { /usr/bin/time -f %M taskset -c "$set" "$program" - 2F3 0T7 000 \
                <"$scratch/racks-$count.txt" >/dev/null; } 2>&1 | tail -n 1)"
            line+="$(printf '  %7d racks %5.1f MiB' "$count" "$(echo "$kib / 1024" | bc -l)")"
        done
        echo "$line"
    done
done
