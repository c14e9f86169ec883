#!/usr/bin/env bash
# What the result orders and the JSON document cost lexitile-find, and that the default
# output is the search's own: a batch of RACKS fixed racks (default 300) on the default list
# under the keys 2F3 0T7 000 9Z9, each variant run RUNS times (default 15) in alternating
# order; the minimum and the median of each, and their ratios to the default run.
#   bench/cli/measure_orders.sh [BIN_DIR] [BEFORE_BIN_DIR]
# BIN_DIR defaults to build/release/bin. BEFORE_BIN_DIR, the bin folder of another build
# (an older one, say), adds its lexitile-find to the same runs, and its output is compared
# with the default output byte for byte.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="$(cd "${1:-$here/build/release/bin}" && pwd)"
before="${2:-}"
for program in "$bin/lexitile-find" ${before:+"$before/lexitile-find"}; do
    if [ ! -x "$program" ]; then
        echo "measure_orders.sh: no $program: build the release first" >&2
        exit 2
    fi
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The index is kept in a cache folder of this script's, written by a first unmeasured run.
export XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"

RACKS="${RACKS:-300}" RUNS="${RUNS:-15}" exec python3 - "$bin" "$before" "$scratch" <<'PY'
import os, random, statistics, subprocess, sys, time

bin_dir, before, scratch = sys.argv[1:4]
runs, count = int(os.environ["RUNS"]), int(os.environ["RACKS"])
words = os.path.join(bin_dir, "Allwords.txt")
keys = ["2F3", "0T7", "000", "9Z9"]
# Tiles in about the game's proportions, two blanks among them.
tiles = "AAAAAAAAABBCCDDDDEEEEEEEEEEEEFFGGGHHIIIIIIIIIJKLLLLMMNNNNNNOOOOOOOOPPQRRRRRRSSSSTTTTTTUUUUVVWWXYYZ  "
random.seed(20)
racks = "".join("".join(random.choice(tiles) for _ in range(random.randint(2, 9))) + "\n"
                for _ in range(count)).encode()

find = os.path.join(bin_dir, "lexitile-find")
variants = {"default": [find], "--order found": [find, "--order", "found"],
            "--order score": [find, "--order", "score"],
            "--order alpha": [find, "--order", "alpha"], "--json": [find, "--json"]}
if before:
    variants["before"] = [os.path.join(before, "lexitile-find")]

def run(argv):
    return subprocess.run(argv + ["--words", words, "-"] + keys, input=racks,
                          capture_output=True, check=False).stdout

outputs = {name: run(argv) for name, argv in variants.items()}  # also writes the index
for name in ("--order found", "before"):
    if name in outputs:
        same = outputs[name] == outputs["default"]
        print(f"{name} output {'is' if same else 'is NOT'} the default output byte for byte "
              f"({len(outputs['default'])} bytes)")

times = {name: [] for name in variants}
for _ in range(runs):
    for name, argv in variants.items():
        start = time.perf_counter()
        run(argv)
        times[name].append(time.perf_counter() - start)
base_min, base_median = min(times["default"]), statistics.median(times["default"])
print(f"{count} racks x {len(keys)} keys, {runs} runs each")
for name, seen in times.items():
    print(f"{name:14s} min {min(seen) * 1000:7.1f} ms  median {statistics.median(seen) * 1000:7.1f} ms"
          f"  ratio {min(seen) / base_min:5.3f} / {statistics.median(seen) / base_median:5.3f}")
PY
