#!/usr/bin/env bash
# The first start of both programs, with an empty cache folder, against another build,
# each figure from one paired run (bench/startup/startup_timer: alternating order,
# medians of RUNS runs, default 21, at least 11).
#   bench/startup/first_start.sh [BUILD_DIR] [BEFORE_BIN_DIR]
# BUILD_DIR defaults to build/release. BEFORE_BIN_DIR is a bin folder of another build
# (an older one, say), measured side by side with BUILD_DIR's programs; without it only
# BUILD_DIR's figures are printed.
#
# 1. lexitile-find RETAINS on each build's default list (its bin/Allwords.txt), timed
#    until it exits and until it closes its standard output: a program that writes its
#    index after the answer is out keeps the user waiting only until the second.
# 2. The window program: the time from starting the process until the X server maps its
#    window, on an Xvfb display of its own (package xvfb), and its resident memory
#    SETTLE_MS milliseconds after the map (default 2000).
# Each build keeps its index in a cache folder of its own, emptied before every start
# (startup_timer --fresh), so that every timed run finds no index and builds one. The
# cache, data and settings folders are fresh ones of this script's, so the player's own
# lists, caches and settings are neither used nor touched.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$here/build/release}" && pwd)"
before="${2:+$(cd "$2" && pwd)}"
runs="${RUNS:-21}"
settle_ms="${SETTLE_MS:-2000}"
least_runs=11
if [ "$runs" -lt "$least_runs" ]; then
    echo "(RUNS=$runs raised to $least_runs: each ratio is a median of at least $least_runs runs)"
    runs=$least_runs
fi
bin="$build/bin"
timer="$build/bench/startup_timer"
programs_needed=("$timer" "$bin/lexitile-find" "$bin/Lexitile")
if [ -n "$before" ]; then programs_needed+=("$before/lexitile-find" "$before/Lexitile"); fi
for program in "${programs_needed[@]}"; do
    if [ ! -x "$program" ]; then
        echo "first_start.sh: no $program: build the release first" >&2
        exit 2
    fi
done

# shellcheck source-path=SCRIPTDIR source=xvfb_display.sh
source "$here/bench/startup/xvfb_display.sh"
make_scratch
export XDG_CONFIG_HOME="$scratch/config"
cache_new="$scratch/cache-new"
cache_before="$scratch/cache-before"
fresh=(--fresh "$cache_new" --fresh "$cache_before")

list="$bin/Allwords.txt"
echo "== lexitile-find RETAINS, first start with an empty cache, $(wc -l <"$list") words =="
finds=("find=env XDG_CACHE_HOME=$cache_new $bin/lexitile-find RETAINS")
if [ -n "$before" ]; then
    finds+=("find-before=env XDG_CACHE_HOME=$cache_before $before/lexitile-find RETAINS")
    if ! cmp -s "$list" "$before/Allwords.txt"; then
        echo "(the two builds' default lists differ: the times are not of the same work)"
    fi
    XDG_CACHE_HOME="$cache_new" "$bin/lexitile-find" RETAINS >"$scratch/find.out"
    XDG_CACHE_HOME="$cache_before" "$before/lexitile-find" RETAINS >"$scratch/find-before.out"
    if cmp -s "$scratch/find.out" "$scratch/find-before.out"; then
        echo "(output byte for byte the same as the other build's)"
    else
        echo "(output differs from the other build's)"
    fi
fi
"$timer" --runs "$runs" --until-output "${fresh[@]}" "${finds[@]}"

echo
echo "== the window, mapped, first start with an empty cache =="
start_xvfb "$scratch/xvfb.log"
[ -z "$display" ] && exit 0
windows=("window=env XDG_CACHE_HOME=$cache_new $bin/Lexitile")
if [ -n "$before" ]; then
    windows+=("window-before=env XDG_CACHE_HOME=$cache_before $before/Lexitile")
fi
DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    "$timer" --map --settle "$settle_ms" --runs "$runs" "${fresh[@]}" "${windows[@]}"
