#!/usr/bin/env bash
# A batch of racks through two builds of lexitile-find, side by side: the same racks
# from standard input, the runs alternating, and the median of each and their ratio
# (second / first), for each number of cores the programs may use. The outputs must be
# the same byte for byte.
#   [CORES="1 2 4 8"] bench/search/compare_batch.sh OLD_FIND NEW_FIND [RACKS] [ROUNDS] [KEY ...]
# RACKS racks (default 10000) of seven tiles drawn from the game's letters, two in
# seven racks with a blank, always the same ones; ROUNDS runs of each (default 11); the
# keys default to 2F3 0T7 000. CORES lists the numbers of cores to allow (taskset, the
# first that this script may use); by default all of them. Both programs keep their index
# in a cache folder of this script's, written by a first run that is not timed.
set -euo pipefail

# shellcheck source=seeded_racks.sh
source "$(dirname "${BASH_SOURCE[0]}")/seeded_racks.sh"

if [ "$#" -lt 2 ]; then
    awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0" >&2
    exit 2
fi
old="$1"
new="$2"
racks="${3:-10000}"
rounds="${4:-11}"
shift $(($# < 4 ? $# : 4))
keys=("$@")
[ "${#keys[@]}" -eq 0 ] && keys=(2F3 0T7 000)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME="$scratch/cache"

# The cores this script may use, as taskset lists them, and the first N of them.
allowed=($(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last; ++c) print c }'))
cores="${CORES:-${#allowed[@]}}"
firstCores() { local IFS=,; echo "${allowed[*]:0:$1}"; }

SeededRacks "$racks" >"$scratch/racks.txt"

for which in old new; do
    program="$old"
    [ "$which" = new ] && program="$new"
    "$program" - "${keys[@]}" <"$scratch/racks.txt" >"$scratch/$which.out"
done
if ! cmp -s "$scratch/old.out" "$scratch/new.out"; then
    echo "the two programs print different lines" >&2
    exit 1
fi
echo "$racks racks, keys ${keys[*]}: $(wc -l <"$scratch/new.out") lines, the same from both"

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for count in $cores; do
    if [ "$count" -gt "${#allowed[@]}" ]; then
        echo "$count cores: only ${#allowed[@]} to be had, left out" >&2
        continue
    fi
    set="$(firstCores "$count")"
    rm -f "$scratch/times"
    for round in $(seq "$rounds"); do
        order=(old new)
        [ $((round % 2)) -eq 0 ] && order=(new old)
        for which in "${order[@]}"; do
            program="$old"
            [ "$which" = new ] && program="$new"
            start="$(now)"
            taskset -c "$set" "$program" - "${keys[@]}" <"$scratch/racks.txt" >/dev/null
            echo "$which $(( ($(now) - start) / 1000 ))" >>"$scratch/times"
        done
    done
    oldTime="$(awk '$1 == "old" { print $2 }' "$scratch/times" | median)"
    newTime="$(awk '$1 == "new" { print $2 }' "$scratch/times" | median)"
    awk -v a="$oldTime" -v b="$newTime" -v n="$rounds" -v c="$count" 'BEGIN {
        printf "%d cores, median of %d runs: old %.1f ms, new %.1f ms, new/old %.2f\n", c, n, a / 1000, b / 1000, b / a }'
done
