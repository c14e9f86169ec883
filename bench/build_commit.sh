#!/usr/bin/env bash
# Builds another commit beside the current one, for the compare and measuring scripts that
# take an older build: its source (git archive, so the working tree is left as it is) in
# FOLDER/source and its optimised build in FOLDER/build, then prints the paths to give
# those scripts.
#   bench/build_commit.sh COMMIT FOLDER
# COMMIT is anything git names a commit by (main, HEAD~3, a hash); FOLDER (build/main,
# say) is made when missing, and a build already there is brought up to date. Only what the
# scripts run is built: both programs, the default word list beside them, bench_search,
# the start-up timer and the minimal window (each one that the commit has). JOBS parallel
# jobs (default: the cores).
set -euo pipefail

if [ "$#" -ne 2 ]; then
    awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="$(git -C "$here" rev-parse --verify --quiet "$1^{commit}")" || {
    echo "build_commit.sh: no commit $1 in $here" >&2
    exit 2
}
mkdir -p "$2"
folder="$(cd "$2" && pwd)"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The source of exactly that commit: a new copy, so nothing of another commit's stays in it.
rm -rf "$folder/source"
mkdir -p "$folder/source"
git -C "$here" archive "$commit" | tar -x -C "$folder/source"
echo "$commit" >"$folder/commit"

cmake -S "$folder/source" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# An older commit may lack some of these: build the ones it has.
known="$(cmake --build "$folder/build" --target help)"
targets=()
for target in Lexitile lexitile-find default_word_list bench_search startup_timer minimal_window; do
    if grep -q "^$target:" <<<"$known"; then
        targets+=("$target")
    fi
done
cmake --build "$folder/build" -j "$jobs" --target "${targets[@]}"

build="$folder/build"
echo
echo "Built $(git -C "$here" log -1 --format='%h %s' "$commit")"
echo "in $build. For the scripts (those whose programs the commit has):"
# suggest PROGRAM COMMAND: the command, when the commit built PROGRAM.
suggest() {
    if [ -x "$build/$1" ]; then
        echo "  $2"
    fi
}
suggest bench/bench_search \
    "bench/search/compare_search.sh $build/bench/bench_search build/release/bench/bench_search"
for script in compare_batch compare_rack; do
    suggest bin/lexitile-find \
        "bench/search/$script.sh $build/bin/lexitile-find build/release/bin/lexitile-find"
done
for script in measure first_start; do
    suggest bin/lexitile-find "bench/startup/$script.sh build/release $build/bin"
done
suggest bin/lexitile-find "bench/cli/measure_orders.sh build/release/bin $build/bin"
