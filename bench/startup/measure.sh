#!/usr/bin/env bash
# Start-up of both programs against their floors, each figure from one paired run
# (bench/startup/startup_timer: alternating order, medians of RUNS runs, default 21).
#   bench/startup/measure.sh [BUILD_DIR] [BEFORE_BIN_DIR]
# BUILD_DIR defaults to build/release. BEFORE_BIN_DIR, a bin folder of another build
# (an older one, say), adds its programs to the same runs, so that before and after are
# measured side by side.
#
# 1. lexitile-find RETAINS on the default list, against Debian's `an -w -d LIST RETAINS`
#    (package an; skipped with a note when it is missing) and against lexitile-find on a
#    one-word list; also with the index kept in the cache folder ignored ("no cache").
# 2. The window program against a minimal Qt window (one QMainWindow): the time from
#    starting the process until the X server maps its window, on an Xvfb display of its
#    own (packages xvfb; the timer watches the root window for the first map), and the
#    resident memory SETTLE_MS milliseconds after the map (default 2000), next to the
#    minimal window's, and what the window takes beyond it.
# The cache and data folders are fresh ones of this script's, so the player's own lists
# and caches are neither used nor touched; the first, unmeasured round writes the index.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$here/build/release}" && pwd)"
before="${2:-}"
runs="${RUNS:-21}"
settle_ms="${SETTLE_MS:-2000}"
bin="$build/bin"
timer="$build/bench/startup_timer"
for program in "$timer" "$build/bench/minimal_window" "$bin/lexitile-find" "$bin/Lexitile"; do
    if [ ! -x "$program" ]; then
        echo "measure.sh: no $program: build the release first" >&2
        exit 2
    fi
done
list="$bin/Allwords.txt"

# shellcheck source-path=SCRIPTDIR source=xvfb_display.sh
source "$here/bench/startup/xvfb_display.sh"
make_scratch
printf 'retains\n' >"$scratch/one-word.txt"

echo "== lexitile-find RETAINS, $(wc -l <"$list") words =="
programs=("find=$bin/lexitile-find RETAINS")
an="$(command -v an || true)"
[ -z "$an" ] && [ -x /usr/games/an ] && an=/usr/games/an
if [ -n "$an" ]; then
    programs+=("an=$an -w -d $list RETAINS")
else
    echo "(Debian's an is not installed: apt-get install an to compare with it)"
fi
programs+=("find-1-word=$bin/lexitile-find --words $scratch/one-word.txt RETAINS")
# An index kept nowhere: the cache folder cannot be made under a file.
programs+=("find-no-cache=env XDG_CACHE_HOME=$scratch/one-word.txt $bin/lexitile-find RETAINS")
# The programs of the other build keep their index in a cache folder of their own: the
# two builds may lay the file out differently, and would otherwise rebuild it by turns.
if [ -n "$before" ]; then
    programs+=("find-before=env XDG_CACHE_HOME=$scratch/cache-before $before/lexitile-find --words $list RETAINS")
fi
"$timer" --runs "$runs" "${programs[@]}"
index_file=""
for file in "$XDG_CACHE_HOME"/lexitile/*.index; do
    if [ -e "$file" ]; then index_file="$file" && break; fi
done
index_mib=""
if [ -n "$index_file" ]; then
    # The file holds a 96-byte header, then the index and its list's path.
    index_mib="$(awk -v b="$(stat -c %s "$index_file")" 'BEGIN { printf "%.1f", (b - 96) / 1048576 }')"
    echo "index kept in the cache folder: $index_mib MiB"
fi

echo
echo "== the window, mapped, against a minimal Qt window =="
start_xvfb "$scratch/xvfb.log"
[ -z "$display" ] && exit 0
windows=("window=$bin/Lexitile" "minimal=$build/bench/minimal_window")
if [ -n "$before" ]; then
    windows+=("window-before=env XDG_CACHE_HOME=$scratch/cache-before $before/Lexitile")
fi
DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    "$timer" --map --settle "$settle_ms" --runs "$runs" "${windows[@]}" | tee "$scratch/windows.txt"
if [ -n "$index_mib" ]; then
    awk -v index_mib="$index_mib" '
        $1 == "window" { window = $5 }
        $1 == "minimal" { minimal = $5 }
        END {
            printf "resident: window %.1f MiB, minimal %.1f MiB: %.1f MiB more (the kept index: %.1f MiB)\n",
                   window, minimal, window - minimal, index_mib
        }' "$scratch/windows.txt"
fi
