/*
 * Keeps one set of words in two forms: numbers marked in a bit table for the bound index, and
 * folded text for the rest. bindTo() turns text into marks where the index has the word, and
 * asking or inserting by text turns the marks back through keepAsText(), which also ends the
 * binding. Calls by number therefore need bindTo() first and are best not mixed with calls by
 * text, since each change of form walks the words held.
 */
#include "search/found_word_set.h"

#include <algorithm>

namespace lexitile {

void FoundWordSet::clear() {
    m_folded.clear();
    // With few marks, only the table entries they lie in are zeroed, which spares a sweep over a
    // large index's table. The binding and the table's size stay as they are.
    if (m_numbers.size() < m_numberBits.size()) {
        for (const std::uint32_t number : m_numbers)
            m_numberBits[number / 64] = 0;
    } else {
        std::fill(m_numberBits.begin(), m_numberBits.end(), 0);
    }
    m_numbers.clear();
    m_numberText.clear();
    m_numberEnds.clear();
}

void FoundWordSet::keepAsText() const {
    if (m_boundIndex == 0)
        return;
    m_folded.reserve(m_folded.size() + static_cast<qsizetype>(m_numberEnds.size()));
    std::size_t start = 0;
    for (const std::size_t end : m_numberEnds) {
        m_folded.insert(FoldForLookup(
            QStringView(m_numberText.data() + start, static_cast<qsizetype>(end - start))));
        start = end;
    }
    m_boundIndex = 0;
    // With no table left, containsNumber() answers true for every number, so nothing can be marked
    // until bindTo() runs again.
    m_numberBits = {};
    m_numbers = {};
    m_numberText = {};
    m_numberEnds = {};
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
    // The two forms never share a word, so the sum counts none twice.
    return m_folded.size() + static_cast<qsizetype>(m_numbers.size());
}

void FoundWordSet::bindTo(const WordIndex& index) {
    if (m_boundIndex == index.identity())
        return;
    keepAsText();
    m_boundIndex = index.identity();
    // Rounded up to whole 64-bit entries: an index of 130 words needs 3.
    m_numberBits.assign((std::size_t{index.wordCount()} + 63) / 64, 0);
    for (auto word = m_folded.begin(); word != m_folded.end();) {
        if (const std::optional<std::uint32_t> number = index.numberOf(*word)) {
            insertNumberIfNew(*number, *word);
            word = m_folded.erase(word);
        } else {
            ++word;
        }
    }
}

bool FoundWordSet::insertNumberIfNew(std::uint32_t word, QStringView text) {
    if (!markNumberIfNew(word))
        return false;
    m_numberText.insert(m_numberText.end(), text.utf16(), text.utf16() + text.size());
    m_numberEnds.push_back(m_numberText.size());
    return true;
}

bool FoundWordSet::markNumberIfNew(std::uint32_t word) {
    if (containsNumber(word))
        return false;
    m_numberBits[word / 64] |= std::uint64_t{1} << (word % 64);
    m_numbers.push_back(word);
    return true;
}

} // namespace lexitile
