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
    : m_wordsBelow(words.wordsBelowEachState()), m_length(words.wordCount()),
      m_listed(words.wordCount(), false) {
    // Every word in the order of its number: a walk over the ways, each state's edges in
    // order, keeping the way's length.
    struct Pending {
        WordIndex::Way way;
        std::uint32_t length;
    };
    std::vector<Pending> pending{{words.start(), 0}};
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        if (words.isWord(at.way.state))
            m_length[at.way.number] = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(at.length, std::numeric_limits<std::uint16_t>::max()));
        for (WordIndex::EdgeId edge = words.edgesEnd(at.way.state);
             edge-- > words.firstEdge(at.way.state);)
            pending.push_back({words.along(at.way, edge), at.length + 1});
    }
    for (const std::uint32_t word : found.markedNumbers())
        m_listed[word] = true;
}

void UnfoundWords::countWordsOfLengths(int shortest, int longest) {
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
    m_listed[word] = true;
    std::uint64_t& block = m_counted[word / 64];
    block &= ~(std::uint64_t{1} << (word % 64));
    if (block == 0)
        m_anyCounted[word / 4096] &= ~(std::uint64_t{1} << (word / 64 % 64));
}

} // namespace lexitile
