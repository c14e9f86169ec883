#pragma once
// What a search hands on: each valid key in the order of its line, and under it the words
// it listed, in the order found, each with its score and what it took from the rack. The
// result list's lines (OrderedResultLines), lexitile-find's lines and JSON, the orders and
// the window's counts are all made from this; a line's text is made only where it is shown.

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lexitile {

class SearchResults {
public:
    // One word as the search listed it.
    struct Word {
        QStringView text;       // as the candidate was built: capitals, the board letter in place
        int score = 0;          // its raw score: the sum of its letters' values (WordScore)
        int boardLetterAt = -1; // the index in text of the key's board letter; -1 under "000"
        // The indices in text of the letters that the first two blanks stand for, -1 for
        // none; a third blank stays a space in text.
        std::array<int, 2> blankLettersAt{-1, -1};

        // The rack tiles it takes: its text without the board letter, a blank as a space.
        QString tiles() const;
    };

    qsizetype keyCount() const { return static_cast<qsizetype>(m_keys.size()); }
    // The key as its line held it, trimmed: what its header line shows.
    const QString& key(qsizetype k) const { return m_keys[static_cast<std::size_t>(k)].key; }
    // The words of key k are the words firstWord(k) up to endWord(k), in the order found.
    qsizetype firstWord(qsizetype k) const { return m_keys[static_cast<std::size_t>(k)].first; }
    qsizetype endWord(qsizetype k) const {
        return k + 1 < keyCount() ? firstWord(k + 1) : wordCount();
    }
    qsizetype wordCount(qsizetype k) const { return endWord(k) - firstWord(k); }
    qsizetype wordCount() const { return static_cast<qsizetype>(m_words.size()); }
    Word word(qsizetype i) const {
        const Stored& stored = m_words[static_cast<std::size_t>(i)];
        return {QStringView(m_units.data() + stored.start, static_cast<qsizetype>(stored.size)),
                stored.score,
                stored.boardLetterAt,
                {stored.blankLettersAt[0], stored.blankLettersAt[1]}};
    }

    // Building, by the search: a new list, each key before its words. A word's board letter
    // and blanks' letters stand within its first MaxWordUnits units.
    static constexpr int MaxWordUnits = 32767;
    void clear();
    void addKey(const QString& key);
    // Room for `words` more words of `units` units in all, so that a list of a hundred
    // thousand words is not moved about as it grows.
    void reserve(std::size_t words, std::size_t units);
    void addWord(QStringView text, int boardLetterAt, std::array<int, 2> blankLettersAt);

private:
    struct Key {
        QString key;
        qsizetype first = 0;
    };
    struct Stored {
        std::size_t start = 0; // in m_units
        std::uint32_t size = 0;
        std::int32_t score = 0;
        std::int16_t boardLetterAt = -1;
        std::array<std::int16_t, 2> blankLettersAt{-1, -1};
    };
    std::vector<Key> m_keys;
    std::vector<Stored> m_words;
    // The words' texts one after another: a batch lists millions of words, and one block
    // holds a search's words without a string each.
    std::vector<char16_t> m_units;
};

} // namespace lexitile
