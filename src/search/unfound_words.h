#pragma once
// For each node of the index, how many entries of the lengths searched below it are not
// listed yet.
// A spelling whose node has none left can only spell repeats, so the direct walk drops it:
// on a long pasted rack every word can be spelt in a great many ways, and this closes each
// once the first has listed it. Setting up costs a pass over the index, and counting a walk
// up from each word of the length, which pays only for long racks.

#include "search/found_word_set.h"
#include "words/word_index.h"

#include <cstdint>
#include <vector>

namespace lexitile {

class UnfoundWords {
public:
    // The words already in found count as listed.
    UnfoundWords(const WordIndex& words, const FoundWordSet& found);

    // Each word of a length from shortest to longest not listed yet adds one to the count
    // of every node on its way from the root; the counts of before are let go.
    void countWordsOfLengths(int shortest, int longest);

    bool anyBelow(WordIndex::NodeId node) const { return m_count[node] != 0; }

    // The word ending at node has just been listed.
    void markFound(WordIndex::NodeId word);

private:
    std::vector<WordIndex::NodeId> m_parent;                     // NoNode for the root
    std::vector<std::vector<WordIndex::NodeId>> m_wordsOfLength; // word nodes by depth
    std::vector<bool> m_listed;
    std::vector<std::uint32_t> m_count;
};

} // namespace lexitile
