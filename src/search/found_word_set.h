#pragma once
// The words a search has listed, so that each is listed once.

#include "words/word_index.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace lexitile {

// The words already listed by the current search, under the same folded form. The search
// marks the words it lists by their number in the index it walks, which costs no hashing;
// words given as text, or marked under another index, are kept as folded text.
class FoundWordSet {
public:
    void clear();
    bool contains(QStringView word) const;
    void insert(QStringView word);
    // Inserts word unless an equal folded form is there; true when it was new.
    bool insertIfNew(QStringView word);
    qsizetype size() const;

    // Readies the set for marking words of index: words held as text that index has become
    // marks of their numbers. Needed before marking or asking by number.
    void bindTo(const WordIndex& index);
    // A number past the bound index's words, which only a damaged index can give, counts
    // as marked: it stands for no word to list.
    bool containsNumber(std::uint32_t word) const {
        return word / 64 >= m_numberBits.size() ||
               (m_numberBits[word / 64] >> (word % 64) & 1u) != 0;
    }
    // Marks the word of number word, spelt as text; true when it was new, false for a
    // number that containsNumber() counts as marked.
    bool insertNumberIfNew(std::uint32_t word, QStringView text);
    // The same without its text, for a set that is cleared before it is bound to another
    // index (a search's own, which empties it at each search): bound to another index, the
    // set forgets the words marked so.
    bool markNumberIfNew(std::uint32_t word);
    const std::vector<std::uint32_t>& markedNumbers() const { return m_numbers; }

private:
    // Turns the marks back into folded text, for the questions asked by text. Only the
    // form the words are held in changes, so it may run on a const set.
    void keepAsText() const;

    mutable QSet<QString> m_folded;                  // never a word of the bound index
    mutable std::uint64_t m_boundIndex = 0;          // the bound index's identity, or 0
    mutable std::vector<std::uint64_t> m_numberBits; // one bit for each word of the index
    mutable std::vector<std::uint32_t> m_numbers;    // the marked numbers, in marking order
    // Their texts one after another, m_numberEnds[i] where the i-th one ends: a search
    // marks hundreds of words, and one block holds them without a string each.
    mutable std::vector<char16_t> m_numberText;
    mutable std::vector<std::size_t> m_numberEnds;
};

} // namespace lexitile
