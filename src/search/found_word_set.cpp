#include "search/found_word_set.h"

#include <algorithm>

namespace lexitile {

void FoundWordSet::clear() {
    m_folded.clear();
    if (m_nodes.size() < m_nodeBits.size()) {
        for (const WordIndex::NodeId node : m_nodes)
            m_nodeBits[node / 64] = 0;
    } else {
        std::fill(m_nodeBits.begin(), m_nodeBits.end(), 0);
    }
    m_nodes.clear();
    m_nodeWords.clear();
}

void FoundWordSet::keepAsText() const {
    if (m_boundIndex == 0)
        return;
    m_folded.reserve(m_folded.size() + static_cast<qsizetype>(m_nodeWords.size()));
    for (const Spelt& word : m_nodeWords)
        m_folded.insert(FoldForLookup(QStringView(word.text).first(word.length)));
    m_boundIndex = 0;
    m_nodeBits = {};
    m_nodes = {};
    m_nodeWords = {};
}

bool FoundWordSet::contains(QStringView word) const {
    keepAsText();
    return m_folded.contains(FoldForLookup(word));
}

void FoundWordSet::insert(QStringView word) {
    keepAsText();
    m_folded.insert(FoldForLookup(word));
}

bool FoundWordSet::insertIfNew(QStringView word) {
    keepAsText();
    const qsizetype before = m_folded.size();
    m_folded.insert(FoldForLookup(word));
    return m_folded.size() != before;
}

qsizetype FoundWordSet::size() const {
    return m_folded.size() + static_cast<qsizetype>(m_nodes.size());
}

void FoundWordSet::bindTo(const WordIndex& index) {
    if (m_boundIndex == index.identity())
        return;
    keepAsText();
    m_boundIndex = index.identity();
    m_nodeBits.assign((index.nodeCount() + 63) / 64, 0);
    for (auto word = m_folded.begin(); word != m_folded.end();) {
        WordIndex::NodeId node = index.root();
        for (qsizetype i = 0; i < word->size() && node != WordIndex::NoNode; ++i)
            node = index.child(node, (*word)[i].unicode());
        if (node != WordIndex::NoNode && index.isWord(node)) {
            insertNodeIfNew(node, *word);
            word = m_folded.erase(word);
        } else {
            ++word;
        }
    }
}

bool FoundWordSet::insertNodeIfNew(WordIndex::NodeId word, const QString& text, qsizetype length) {
    std::uint64_t& bits = m_nodeBits[word / 64];
    const std::uint64_t bit = std::uint64_t{1} << (word % 64);
    if ((bits & bit) != 0)
        return false;
    bits |= bit;
    m_nodes.push_back(word);
    m_nodeWords.push_back({text, length < 0 ? text.size() : std::min(length, text.size())});
    return true;
}

} // namespace lexitile
