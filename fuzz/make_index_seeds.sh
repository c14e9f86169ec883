#!/usr/bin/env bash
# Makes the seeds of fuzz_index_file from small word lists, through the cache itself: each
# list is run through lexitile-find, whose kept index file becomes a seed, its list path
# cut off and a first byte of 7 put before it (the fuzzer makes both hashes fit and ends
# the file in a path of its own). Run it again whenever the kept file's form changes.
#   fuzz/make_index_seeds.sh BUILD_DIR        (its bin/lexitile-find)
# Lists under 256 KiB are not kept, so each list ends in enough repeats of its last word,
# which the index drops.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
find="$(cd "$1" && pwd)/bin/lexitile-find"
seeds="$here/tests/fuzz-corpus/fuzz_index_file"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

lists=(
    $'cat\ncats\ndog'
    $'retains\nretinas\nstainer\nnastier\nretain\nstain\nsatire'
    $'caf\xc3\xa9\nna\xc3\xafve\n\xc3\xa9t\xc3\xa9\nstra\xc3\x9fe'
    $'a\nab\nabc\nabcd\nabcde\nabcdef\nabcdefg\nabcdefgh'
    $'o\'clock\nice cream\nx-ray\nzz'
    "$(printf 'pneumonoultramicroscopicsilicovolcanoconiosisfloccinaucinihilipilificationzz')"
    $'\nbe\nbed\nbeds'
    $'quiz\nquizzed\nquizzes\nquizzing\nzebra\nzebras\nzzz'
    $'r2d2\nc3po\nabc123\nsmile\xf0\x9f\x98\x80\nna\xc3\xafvet\xc3\xa9s\n4x4'
)
rm -f "$seeds"/seed*
n=0
for words in "${lists[@]}"; do
    list="$scratch/list$n.txt"
    last="${words##*$'\n'}"
    {
        printf '%s\n' "$words"
        awk -v word="$last" 'BEGIN { for (n = 0; n * (length(word) + 1) < 300 * 1024; ++n) print word }'
    } >"$list"
    cache="$scratch/cache$n"
    XDG_CACHE_HOME="$cache" "$find" --words "$list" AB >/dev/null
    kept=("$cache"/lexitile/*.index)
    path_bytes="$(printf '%s' "$list" | wc -c)"
    size="$(stat -c %s "${kept[0]}")"
    {
        printf '\x07'
        head -c $((size - path_bytes)) "${kept[0]}"
    } >"$seeds/seed$(printf '%02d' "$n")"
    n=$((n + 1))
done
echo "$n seeds in $seeds"
