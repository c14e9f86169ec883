/*
 * Stores a search's words as small records pointing into one shared block of text units; a key
 * keeps only the index of its first word, so it must be added before its words.
 */
#include "search/search_results.h"

#include "search/word_lines.h"

namespace lexitile {

QString SearchResults::Word::tiles() const {
    QString tiles;
    tiles.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == boardLetterAt)
            continue;
        // An index of -1, for none, never equals i.
        const bool blank = i == blankLettersAt[0] || i == blankLettersAt[1];
        tiles.append(blank ? QChar(u' ') : text[i]);
    }
    return tiles;
}

void SearchResults::clear() {
    m_keys.clear();
    m_words.clear();
    m_units.clear();
}

void SearchResults::addKey(const QString& key) {
    // With 5 words listed so far, the key's first is 5.
    m_keys.push_back({key, wordCount()});
}

void SearchResults::reserve(std::size_t words, std::size_t units) {
    m_words.reserve(m_words.size() + words);
    m_units.reserve(m_units.size() + units);
}

void SearchResults::addWord(QStringView text, int boardLetterAt,
                            std::array<int, 2> blankLettersAt) {
    // The start is read before the units are appended: after words of 4 and 3 units it is 7.
    m_words.push_back({m_units.size(),
                       static_cast<std::uint32_t>(text.size()),
                       WordScore(text),
                       static_cast<std::int16_t>(boardLetterAt),
                       {static_cast<std::int16_t>(blankLettersAt[0]),
                        static_cast<std::int16_t>(blankLettersAt[1])}});
    // Growth can move the block, so the text of a Word obtained earlier must not be read
    // afterwards.
    m_units.insert(m_units.end(), text.utf16(), text.utf16() + text.size());
}

} // namespace lexitile
