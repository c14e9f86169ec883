#pragma once
// The search done the plain way, step by step: every candidate is built and looked up by
// binary search in the list sorted by folded form, and the words already listed are kept
// in a list that is scanned from the start. Slow, and the reference the engine must match.
// Its one shortcut: selections whose candidates are longer than every entry are not made,
// since no such candidate can equal an entry.

#include "search/search_key.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace lexitile::oracle {

class SortedWordList {
public:
    explicit SortedWordList(const QStringList& entries);
    bool contains(const QString& candidate) const;
    int longestEntry() const { return m_longest; }

private:
    std::vector<QString> m_folded;
    int m_longest = 0;
};

struct Counters {
    std::int64_t candidates = 0; // candidates looked up in the word list
};

void FindWordsForKey(const SortedWordList& words, QStringList& foundWords, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out, Counters& counters);

QStringList SearchKeys(const SortedWordList& words, const QString& rack,
                       const QStringList& keyLines, const MessageSink& showMessage,
                       Counters* counters = nullptr);

} // namespace lexitile::oracle
