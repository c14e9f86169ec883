#!/usr/bin/env bash
# Runs two builds of bench_search side by side, alternating, and prints for each benchmark
# the median time of each and their ratio (second / first).
#   bench/search/compare_search.sh OLD_BENCH NEW_BENCH [FILTER] [ROUNDS]
# OLD_BENCH and NEW_BENCH are bench_search programs, say of an earlier commit built apart
# by bench/build_commit.sh COMMIT FOLDER (FOLDER/build/bench/bench_search).
# FILTER is a Google Benchmark filter (default: the heavy racks and RETAINS); ROUNDS, the
# number of runs of each program (default 11). The machine may be shared: only the ratio
# of the two medians, measured in the same run, means much.
set -euo pipefail

if [ "$#" -lt 2 ]; then
    # The comment at the top of this file, without its "#" marks.
    awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0" >&2
    exit 2
fi
old="$1"
new="$2"
filter="${3:-^HeavyRack/|^Search/\"RETAINS\"/}"
rounds="${4:-11}"
for program in "$old" "$new"; do
    if [ ! -x "$program" ]; then
        echo "no program $program" >&2
        exit 2
    fi
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Benchmarks of one family (the name up to its first "/") share their counters, which the
# CSV output needs: each family runs on its own, by a filter of its exact names.
families="$scratch/families"
"$old" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null |
    awk '{ family = $0; sub(/\/.*/, "", family)
           name = $0; gsub(/[][\\.*^$?+(){}|]/, "\\\\&", name)
           names[family] = (family in names) ? names[family] "|" name : name }
         END { for (f in names) print "^(" names[f] ")$" }' >"$families"
if [ ! -s "$families" ]; then
    echo "no benchmark matches $filter" >&2
    exit 2
fi

# One line per benchmark and run: which program, the benchmark's name, its time in ms.
for round in $(seq "$rounds"); do
    for which in old new; do
        program="$old"
        [ "$which" = new ] && program="$new"
        while IFS= read -r names; do
            "$program" --benchmark_filter="$names" --benchmark_min_time=0.2 \
                --benchmark_format=csv 2>/dev/null |
                awk -F, -v which="$which" 'NR > 1 && $5 == "ms" {
                    name = $1; gsub(/^"|"$/, "", name); gsub(/""/, "\"", name)
                    print which "\t" name "\t" $3 }' >>"$scratch/times"
        done <"$families"
    done
    echo "round $round of $rounds done" >&2
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-52s %10s %10s %7s\n' benchmark "old (ms)" "new (ms)" new/old
cut -f2 "$scratch/times" | awk '!seen[$0]++' | while IFS= read -r name; do
    oldTime="$(awk -F'\t' -v n="$name" '$1 == "old" && $2 == n { print $3 }' "$scratch/times" | median)"
    newTime="$(awk -F'\t' -v n="$name" '$1 == "new" && $2 == n { print $3 }' "$scratch/times" | median)"
    awk -v n="$name" -v a="$oldTime" -v b="$newTime" \
        'BEGIN { printf "%-52s %10.3f %10.3f %7.2f\n", n, a, b, b / a }'
done
