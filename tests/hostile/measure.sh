#!/usr/bin/env bash
# Runs every hostile case alone under /usr/bin/time and prints its wall time, peak memory
# and outcome as a table.
#   tests/hostile/measure.sh [BUILD_DIR]      default: build/release
# The input files are made before the clock starts; a search case's time includes
# loading and indexing the default word list (see the "baseline" row).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build/release}"
runner="$build/tests/hostile_case"
if [ ! -x "$runner" ]; then
    echo "no $runner: build the target hostile_case first" >&2
    exit 2
fi
if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time is missing: apt-get install time" >&2
    exit 2
fi

scratch="$(mktemp -d)"
chmod 755 "$scratch" # the unreadable-file case runs as another user, who must get this far
trap 'chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

printf '%-13s %-48s %9s %10s  %s\n' case input "time (s)" "peak (MB)" outcome
status=0
while IFS=$'\t' read -r name description; do
    dir="$scratch/$name"
    mkdir -p "$dir"
    "$runner" prepare "$name" "$dir"
    set +e
    /usr/bin/time -f '%e %M' -o "$scratch/$name.time" "$runner" run "$name" "$dir" \
        >"$scratch/$name.out" 2>&1
    code=$?
    set -e
    # time puts "Command exited with non-zero status" before its figures.
    read -r seconds kilobytes < <(tail -n 1 "$scratch/$name.time") || true
    outcome="$(head -n 1 "$scratch/$name.out")"
    case "$code" in
    0) ;;
    77) outcome="SKIPPED: $outcome" ;;
    *) outcome="FAILED ($code): $(tr '\n' ' ' <"$scratch/$name.out")"; status=1 ;;
    esac
    # The scratch folder's name says nothing; keep the messages short.
    outcome="${outcome//$dir\//}"
    megabytes="$(awk -v kb="${kilobytes:-0}" 'BEGIN { printf "%.0f", kb / 1024 }')"
    printf '%-13s %-48s %9s %10s  %s\n' "$name" "$description" "$seconds" "$megabytes" \
        "$outcome"
done < <("$runner" list)
exit $status
