#pragma once
// The words of the lengths searched that are not listed yet, by their numbers in the index.
// A spelling whose way has none of them below it can only spell repeats, so the direct
// walk drops it: on a long pasted rack every word can be spelt in a great many ways, and
// this closes each once the first has listed it. The words below a way are a range of
// numbers (WordIndex::Way), so the question is whether a range holds a word not listed:
// a bit a word, and a bit for each 64 of those that tells whether any of them is set.
// Setting up costs a walk over every word of the index, which pays only for long racks.

#include "search/found_word_set.h"
#include "words/word_index.h"

#include <cstdint>
#include <vector>

namespace lexitile {

class UnfoundWords {
public:
    // The words already in found count as listed.
    UnfoundWords(const WordIndex& words, const FoundWordSet& found);

    // Only the words of a length from shortest to longest not listed yet count from now on.
    void countWordsOfLengths(int shortest, int longest);

    // True when some word below way counts; always, over an index whose numbers do not
    // add up to its words (a damaged kept one), which drops nothing then.
    bool anyBelow(const WordIndex::Way& way) const {
        return !m_trusted || anyIn(way.number, way.number + m_wordsBelow[way.state]);
    }

    // The word of that number has just been listed.
    void markFound(std::uint32_t word);

private:
    bool readLengths(const WordIndex& words);
    // True when some bit of [begin, end) is set.
    bool anyIn(std::uint64_t begin, std::uint64_t end) const;

    bool m_trusted = false;                  // the numbers add up: each word has its own
    std::vector<std::uint32_t> m_wordsBelow; // by state
    std::vector<std::uint16_t> m_length;     // by word number; lengths past 65535 as 65535
    std::vector<bool> m_listed;              // by word number
    std::vector<std::uint64_t>
        m_counted; // by word number, 64 a word: not listed, of a length searched
    std::vector<std::uint64_t> m_anyCounted; // a bit for each word of m_counted: is it not 0
};

} // namespace lexitile
