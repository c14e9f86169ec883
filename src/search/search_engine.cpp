#include "search_engine.h"

#include "game/letters.h"

#include <combo_set.h>

namespace lexitile {

QString HeaderLine(const QString& key) {
    return QStringLiteral("== ") + key + QStringLiteral(" ==");
}

int WordScore(QStringView word) {
    int score = 0;
    for (const QChar c : word)
        score += LetterValue(c);
    return score;
}

QString WordLine(const QString& word) {
    return QStringLiteral("%1 (%2)").arg(word).arg(WordScore(word));
}

void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out) {
    const int n = static_cast<int>(rack.size());
    if (n <= 1)
        return;
    const bool opening = key == QLatin1String("000");
    const auto check = [&](const QString& candidate) {
        if (words.contains(candidate) && found.insertIfNew(candidate))
            out.append(WordLine(candidate));
    };
    const auto withBlanks = [&](QString candidate) {
        const qsizetype p1 = candidate.indexOf(u' ');
        if (p1 < 0) {
            check(candidate);
            return;
        }
        const qsizetype p2 = candidate.indexOf(u' ', p1 + 1);
        for (char16_t c1 = u'A'; c1 <= u'Z'; ++c1) {
            candidate[p1] = QChar(c1);
            if (p2 < 0) {
                check(candidate);
                continue;
            }
            for (char16_t c2 = u'A'; c2 <= u'Z'; ++c2) {
                candidate[p2] = QChar(c2);
                check(candidate);
            }
        }
    };
    for (int r = n; r >= 2; --r) {
        Combos.Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n), gtPermLex);
        while (Combos.NextSelection()) {
            QString base;
            for (int k = 1; k <= r; ++k)
                base.append(rack[Combos.Chosen[k] - 1]);
            if (opening) {
                withBlanks(base);
                continue;
            }
            for (int i = 1; i <= r + 1; ++i) {
                if (i - 1 <= leftLimit && r + 1 - i <= rightLimit)
                    withBlanks(QString(base).insert(i - 1, boardLetter));
            }
        }
    }
}

QStringList SearchKeys(const WordIndex& words, FoundWordSet& found, const QString& rack,
                       const QStringList& keyLines, const MessageSink& showMessage) {
    found.clear();
    QStringList out;
    for (const QString& line : keyLines) {
        const QString key = TrimControlAndSpace(line);
        int leftLimit = 0;
        int rightLimit = 0;
        QChar boardLetter;
        if (!ParseKey(key, leftLimit, rightLimit, boardLetter, showMessage))
            continue;
        out.append(HeaderLine(key));
        FindWordsForKey(words, found, rack, key, leftLimit, rightLimit, boardLetter, out);
    }
    return out;
}

} // namespace lexitile
