#include "search/unfound_words.h"

#include <algorithm>

namespace lexitile {

UnfoundWords::UnfoundWords(const WordIndex& words, const FoundWordSet& found)
    : m_parent(words.nodeCount(), WordIndex::NoNode), m_listed(words.nodeCount(), false),
      m_count(words.nodeCount(), 0) {
    std::vector<std::uint16_t> depth(words.nodeCount(), 0);
    for (WordIndex::NodeId node = 0; node < words.nodeCount(); ++node) {
        const WordIndex::NodeId last = words.childrenEnd(node);
        for (WordIndex::NodeId child = words.firstChild(node); child < last; ++child) {
            depth[child] = static_cast<std::uint16_t>(depth[node] + 1);
            m_parent[child] = node;
        }
        if (words.isWord(node)) {
            if (m_wordsOfLength.size() <= depth[node])
                m_wordsOfLength.resize(depth[node] + std::size_t{1});
            m_wordsOfLength[depth[node]].push_back(node);
        }
    }
    for (const WordIndex::NodeId node : found.markedNodes())
        m_listed[node] = true;
}

void UnfoundWords::countWordsOfLengths(int shortest, int longest) {
    std::fill(m_count.begin(), m_count.end(), 0);
    shortest = std::max(shortest, 0);
    longest = std::min(longest, static_cast<int>(m_wordsOfLength.size()) - 1);
    for (int length = shortest; length <= longest; ++length) {
        for (const WordIndex::NodeId word : m_wordsOfLength[static_cast<std::size_t>(length)]) {
            if (m_listed[word])
                continue;
            for (WordIndex::NodeId node = word; node != WordIndex::NoNode; node = m_parent[node])
                ++m_count[node];
        }
    }
}

void UnfoundWords::markFound(WordIndex::NodeId word) {
    for (WordIndex::NodeId node = word; node != WordIndex::NoNode; node = m_parent[node])
        --m_count[node];
    m_listed[word] = true;
}

} // namespace lexitile
