#!/usr/bin/env bash
# One rack through two builds of lexitile-find, side by side: paired, alternating runs
# (bench/startup/startup_timer, medians of RUNS runs, default 11) until each exits, and
# their ratio (new / old). The outputs must be the same byte for byte.
#   bench/search/compare_rack.sh OLD_FIND NEW_FIND [RACK] [KEY ...]
# RACK defaults to "RETAINSLODEUM  " (a pasted rack of 15 characters, two blanks), the keys
# to 000. Each program keeps its index in a cache folder of this script's, written by a
# first run that is not timed. The timer is build/release's, or $TIMER.
set -euo pipefail

if [ "$#" -lt 2 ]; then
    awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
old="$(realpath "$1")"
new="$(realpath "$2")"
rack="${3-RETAINSLODEUM  }"
shift $(($# < 3 ? $# : 3))
keys=("$@")
[ "${#keys[@]}" -eq 0 ] && keys=(000)
timer="${TIMER:-$here/build/release/bench/startup_timer}"
if [ ! -x "$timer" ]; then
    echo "compare_rack.sh: no $timer: build the release first" >&2
    exit 2
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The timer runs a command without a shell: each program is run by a script of its own,
# which keeps the rack's spaces.
for which in old new; do
    program="$old"
    [ "$which" = new ] && program="$new"
    {
        echo '#!/bin/sh'
        printf 'XDG_CACHE_HOME=%q exec %q' "$scratch/cache-$which" "$program"
        printf ' %q' "$rack" "${keys[@]}"
        echo
    } >"$scratch/$which.sh"
    chmod +x "$scratch/$which.sh"
    "$scratch/$which.sh" >"$scratch/$which.out"
done
if ! cmp -s "$scratch/old.out" "$scratch/new.out"; then
    echo "the two programs print different lines" >&2
    exit 1
fi
echo "rack \"$rack\", keys ${keys[*]}: $(wc -l <"$scratch/new.out") lines, the same from both"
"$timer" --runs "${RUNS:-11}" "new=$scratch/new.sh" "old=$scratch/old.sh"
