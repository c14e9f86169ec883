/*
 * Builds every arrangement of two or more rack tiles, sets the board letter into it where the
 * key's limits allow, fills the blanks and looks the result up in a sorted list. SearchKeys()
 * parses the keys in order and calls FindWordsForKey() for each valid one. Both append to one
 * output list and share one list of words already found, so a word appears only under the first
 * key that yields it. Key order therefore affects the result.
 */
#include "oracle.h"

#include "search/search_engine.h"
#include "search/word_lines.h"
#include "words/word_index.h"

#include "combinatorics/combo_set.h"

#include <algorithm>

namespace lexitile::oracle {
namespace {

// The letters for one or two blanks: A..Z, or the pairs AA..ZZ with the second blank
// turning fastest.
bool NextBlankLetters(qsizetype p1, qsizetype p2, QChar& c1, QString& candidate, QChar& c2) {
    // c1 and c2 hold the letters to place next, so the caller starts both at A. One blank gives 26
    // candidates and two give 676: after ZZ, c2 returns to A, c1 passes Z, and the next call ends
    // the run.
    if (c1 > u'Z')
        return false;
    if (p2 < 0) {
        candidate[p1] = c1;
        c1 = QChar(c1.unicode() + 1);
        return true;
    }
    candidate[p1] = c1;
    candidate[p2] = c2;
    c2 = QChar(c2.unicode() + 1);
    if (c2 > u'Z') {
        c2 = QChar(u'A');
        c1 = QChar(c1.unicode() + 1);
    }
    return true;
}

bool listHolds(const QStringList& foundWords, const QString& folded) {
    for (const QString& word : foundWords) {
        if (word == folded)
            return true;
    }
    return false;
}

} // namespace

SortedWordList::SortedWordList(const QStringList& entries) {
    for (const QString& entry : entries) {
        m_folded.push_back(FoldForLookup(entry));
        m_longest = std::max(m_longest, static_cast<int>(entry.size()));
    }
    // The binary search in contains() needs this order, and needs candidates folded the same way
    // as the entries.
    std::sort(m_folded.begin(), m_folded.end());
}

bool SortedWordList::contains(const QString& candidate) const {
    return std::binary_search(m_folded.begin(), m_folded.end(), FoldForLookup(candidate));
}

void FindWordsForKey(const SortedWordList& words, QStringList& foundWords, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out, Counters& counters) {
    // The generator addresses 600 positions; characters past them are never chosen.
    const QString searched = rack.first(std::min<qsizetype>(rack.size(), TComboSet::MaxItems));
    const int n = static_cast<int>(searched.size());
    // At least two tiles must come from the rack, so a single tile gives nothing, even beside a
    // board letter.
    if (n <= 1)
        return;

    const auto checkCandidate = [&](const QString& candidate) {
        if (candidate.size() < 2)
            return;
        // Counted before the lookup, so misses and repeats count as well.
        ++counters.candidates;
        if (!words.contains(candidate))
            return;
        const QString folded = FoldForLookup(candidate);
        if (listHolds(foundWords, folded))
            return;
        foundWords.append(folded);
        out.append(WordLine(candidate));
    };
    const auto withBlanks = [&](const QString& candidate) {
        const qsizetype p1 = candidate.indexOf(u' ');
        if (p1 < 0) {
            checkCandidate(candidate);
            return;
        }
        const qsizetype p2 = candidate.indexOf(u' ', p1 + 1);
        QString working = candidate;
        QChar c1(u'A');
        QChar c2(u'A');
        while (NextBlankLetters(p1, p2, c1, working, c2))
            checkCandidate(working);
    };

    TComboSet generator;
    const bool opening = key == QLatin1String("000");
    for (int r = n; r >= 2; --r) {
        // The board letter adds one. With a longest entry of 7, a key with a board letter starts
        // at 6 tiles and the opening key at 7.
        if (r + (opening ? 0 : 1) > words.longestEntry())
            continue;
        generator.Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n), gtPermLex);
        while (generator.NextSelection()) {
            QString base;
            // Both the slots of Chosen and the positions in them count from 1.
            for (int k = 1; k <= r; ++k)
                base.append(searched[static_cast<qsizetype>(generator.Chosen[k]) - 1]);
            if (opening) {
                withBlanks(base);
                continue;
            }
            for (int i = 1; i <= r + 1; ++i) {
                // i - 1 tiles stand before the board letter and r + 1 - i after it. With r = 3,
                // left limit 1 and right limit 2, only i = 2 fits.
                if (i - 1 <= leftLimit && r + 1 - i <= rightLimit) {
                    QString candidate = base;
                    candidate.insert(i - 1, boardLetter);
                    withBlanks(candidate);
                }
            }
        }
    }
}

QStringList SearchKeys(const SortedWordList& words, const QString& rack,
                       const QStringList& keyLines, const MessageSink& showMessage,
                       Counters* counters) {
    Counters local;
    Counters& count = counters ? *counters : local;
    QStringList foundWords;
    QStringList out;
    for (const QString& line : keyLines) {
        const QString key = TrimControlAndSpace(line);
        int leftLimit = 0;
        int rightLimit = 0;
        QChar boardLetter;
        if (!ParseKey(key, leftLimit, rightLimit, boardLetter, showMessage))
            continue;
        // Added before the search, so a valid key without words still shows its header, while a
        // rejected key shows none.
        out.append(HeaderLine(key));
        FindWordsForKey(words, foundWords, rack, key, leftLimit, rightLimit, boardLetter, out,
                        count);
    }
    return out;
}

} // namespace lexitile::oracle
