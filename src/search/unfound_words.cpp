#include "search/unfound_words.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace lexitile {

namespace {

// The bits [begin, end) of a 64-bit word, begin < end <= 64.
std::uint64_t bitsBetween(std::uint64_t begin, std::uint64_t end) {
    const std::uint64_t high = end == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
    return high & ~((std::uint64_t{1} << begin) - 1);
}

// True when some bit of [begin, end) is set in bits.
bool anyBitIn(const std::vector<std::uint64_t>& bits, std::uint64_t begin, std::uint64_t end) {
    if (begin >= end)
        return false;
    const std::uint64_t first = begin / 64;
    const std::uint64_t last = (end - 1) / 64;
    if (first == last)
        return (bits[first] & bitsBetween(begin % 64, (end - 1) % 64 + 1)) != 0;
    if ((bits[first] & bitsBetween(begin % 64, 64)) != 0 ||
        (bits[last] & bitsBetween(0, (end - 1) % 64 + 1)) != 0)
        return true;
    return std::any_of(bits.begin() + static_cast<std::ptrdiff_t>(first + 1),
                       bits.begin() + static_cast<std::ptrdiff_t>(last),
                       [](std::uint64_t word) { return word != 0; });
}

} // namespace

UnfoundWords::UnfoundWords(const WordIndex& words, const FoundWordSet& found)
    : m_wordsBelow(words.wordsBelowEachState()) {
    m_trusted = readLengths(words);
    if (!m_trusted) {
        m_wordsBelow = {};
        m_length = {};
        return;
    }
    m_listed.assign(m_length.size(), false);
    for (const std::uint32_t word : found.markedNumbers()) {
        if (word < m_listed.size())
            m_listed[word] = true;
    }
}

// Every word's length, in the order of its number: a walk over the ways, keeping each
// way's length. It also makes sure that the numbers are those of the words below each
// state (a kept index's numbers are guarded by its file's hashes alone), so that each
// word has its own number below the word count and the walk meets each way once.
bool UnfoundWords::readLengths(const WordIndex& words) {
    // More ways than the longest lists have prefixes: past them, the pruning would cost
    // more than it saves.
    constexpr std::uint64_t MostWays = std::uint64_t{1} << 26;
    const std::uint32_t count = words.wordCount();
    if (m_wordsBelow[words.start().state] != count)
        return false;
    m_length.assign(count, 0);
    struct Pending {
        WordIndex::Way way;
        std::uint32_t length;
    };
    std::vector<Pending> pending{{words.start(), 0}};
    std::uint64_t ways = 0;
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        if (++ways > MostWays || std::uint64_t{at.way.number} + m_wordsBelow[at.way.state] > count)
            return false;
        std::uint64_t number = at.way.number;
        if (words.isWord(at.way.state))
            m_length[number++] = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(at.length, std::numeric_limits<std::uint16_t>::max()));
        for (WordIndex::EdgeId edge = 0; edge < words.edgesEnd(at.way.state); ++edge) {
            const WordIndex::Way next = words.along(at.way, edge);
            if (next.number != number)
                return false;
            number += m_wordsBelow[next.state];
            if (m_wordsBelow[next.state] != 0)
                pending.push_back({next, at.length + 1});
        }
    }
    return true;
}

void UnfoundWords::countWordsOfLengths(int shortest, int longest) {
    if (!m_trusted)
        return;
    m_counted.assign((m_length.size() + 63) / 64, 0);
    m_anyCounted.assign((m_counted.size() + 63) / 64, 0);
    for (std::size_t word = 0; word < m_length.size(); ++word) {
        const int length = m_length[word];
        if (!m_listed[word] && length >= shortest && length <= longest) {
            m_counted[word / 64] |= std::uint64_t{1} << (word % 64);
            m_anyCounted[word / 4096] |= std::uint64_t{1} << (word / 64 % 64);
        }
    }
}

bool UnfoundWords::anyIn(std::uint64_t begin, std::uint64_t end) const {
    if (begin >= end)
        return false;
    // The words of the partial 64-word blocks at either end are looked at themselves, the
    // blocks between through their summary bits.
    const std::uint64_t firstWhole = (begin + 63) / 64;
    const std::uint64_t lastWhole = end / 64;
    if (firstWhole >= lastWhole)
        return anyBitIn(m_counted, begin, end);
    return anyBitIn(m_counted, begin, firstWhole * 64) ||
           anyBitIn(m_counted, lastWhole * 64, end) ||
           anyBitIn(m_anyCounted, firstWhole, lastWhole);
}

void UnfoundWords::markFound(std::uint32_t word) {
    if (word >= m_listed.size())
        return;
    m_listed[word] = true;
    std::uint64_t& block = m_counted[word / 64];
    block &= ~(std::uint64_t{1} << (word % 64));
    if (block == 0)
        m_anyCounted[word / 4096] &= ~(std::uint64_t{1} << (word / 64 % 64));
}

} // namespace lexitile
