#!/usr/bin/env bash
# Peak memory of a first start (no kept index) and the kept index's bytes a word, by word
# list: the default list, the default list with 3 and 15 copies of itself whose words each
# have their letters shuffled (4x and 16x), 32 MiB of base64 text in lines of 76 (24 MiB
# of a seeded stream, so that every run measures the same lines), and one line of 64 MiB
# of "a". Beside each, the
# same words through marisa-trie's marisa-build (package marisa) when it is installed.
#   bench/words/peak_memory.sh [BUILD_DIR]      default: build/release
# Needs /usr/bin/time (package time) and openssl. The lists and cache folders are the
# script's own.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$here/build/release}" && pwd)"
find="$build/bin/lexitile-find"
list="$here/data/Allwords.txt"
for tool in "$find" /usr/bin/time /usr/bin/openssl; do
    if [ ! -x "$tool" ]; then
        echo "peak_memory.sh: no $tool (build the release; apt-get install time openssl)" >&2
        exit 2
    fi
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The default list, then `copies` more of it with each word's letters shuffled (a fixed
# seed, so that every run measures the same words).
shuffled() {
    awk -v copies="$1" 'BEGIN { srand(26) }
        { words[NR] = $0; print }
        END {
            for (c = 0; c < copies; ++c)
                for (w = 1; w <= NR; ++w) {
                    n = split(words[w], l, "")
                    for (i = n; i > 1; --i) { j = int(rand() * i) + 1; t = l[i]; l[i] = l[j]; l[j] = t }
                    s = ""
                    for (i = 1; i <= n; ++i) s = s l[i]
                    print s
                }
        }' "$list"
}
cp "$list" "$scratch/default.txt"
shuffled 3 >"$scratch/shuffled-4x.txt"
shuffled 15 >"$scratch/shuffled-16x.txt"
# The stream of AES-128 in counter mode under a fixed key: the same bytes every run.
# (Cut by truncate, not head, since a writer cut off mid-stream fails the pipe.)
head -c $((24 << 20)) /dev/zero |
    openssl enc -aes-128-ctr -nosalt -K 000102030405060708090a0b0c0d0e0f \
        -iv 00000000000000000000000000000000 |
    base64 >"$scratch/base64-32MiB.txt"
truncate -s $((32 << 20)) "$scratch/base64-32MiB.txt"
head -c $((64 << 20)) /dev/zero | tr '\0' a >"$scratch/line-64MiB.txt"
printf 'retains\n' >"$scratch/one-word.txt"

# The peak of a run on a one-word list: what the program takes whatever its list.
floor_kib="$(/usr/bin/time -f %M env XDG_CACHE_HOME="$scratch/floor-cache" "$find" \
    --words "$scratch/one-word.txt" RETAINS 2>&1 >/dev/null | tail -n 1)"

marisa="$(command -v marisa-build || true)"
printf '%-18s %10s %10s %10s %12s %10s %8s %12s\n' list "list MiB" words "peak MiB" \
    "peak-floor/list" "index B/w" "again s" "marisa B/w"
for name in default shuffled-4x shuffled-16x base64-32MiB line-64MiB; do
    file="$scratch/$name.txt"
    bytes="$(stat -c %s "$file")"
    words="$(awk 'END { print NR }' "$file")"
    cache="$scratch/cache-$name"
    set +e
    peak_kib="$(/usr/bin/time -f %M env XDG_CACHE_HOME="$cache" "$find" --words "$file" RETAINS \
        2>&1 >/dev/null | tail -n 1)"
    # The second start, from the index kept by the first when it was.
    again_s="$(/usr/bin/time -f %e env XDG_CACHE_HOME="$cache" "$find" --words "$file" RETAINS \
        2>&1 >/dev/null | tail -n 1)"
    set -e
    index_bytes=0
    for kept in "$cache"/lexitile/*.index; do
        [ -e "$kept" ] && index_bytes="$(stat -c %s "$kept")"
    done
    index_per_word="-"
    [ "$index_bytes" -gt 0 ] && index_per_word="$(awk -v b="$index_bytes" -v w="$words" \
        'BEGIN { printf "%.1f", b / w }')"
    marisa_per_word="-"
    if [ -n "$marisa" ]; then
        "$marisa" -o "$scratch/$name.marisa" "$file" >/dev/null 2>&1 &&
            marisa_per_word="$(awk -v b="$(stat -c %s "$scratch/$name.marisa")" -v w="$words" \
                'BEGIN { printf "%.1f", b / w }')"
    fi
    awk -v n="$name" -v b="$bytes" -v w="$words" -v p="$peak_kib" -v f="$floor_kib" \
        -v i="$index_per_word" -v a="$again_s" -v m="$marisa_per_word" 'BEGIN {
            printf "%-18s %10.1f %10d %10.1f %12.2f %10s %8s %12s\n", n, b / 1048576, w, p / 1024,
                (p - f) * 1024 / b, i, a, m }'
done
echo "(peak: the first start's maximum resident memory; floor: $((floor_kib / 1024)) MiB on a one-word list;"
echo " again: the second start's seconds, with the index the first one kept, if it kept one)"
