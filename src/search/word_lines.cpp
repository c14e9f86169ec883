#include "search/word_lines.h"

#include "game/letters.h"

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

QString WordLine(QStringView word) {
    return WordLine(word, WordScore(word));
}

QString WordLine(QStringView word, int score) {
    // One string of the final size: lines are made by the thousand.
    QString line(WordLineSize(word, score), Qt::Uninitialized);
    WriteWordLine(word, score, reinterpret_cast<char16_t*>(line.data()));
    return line;
}

} // namespace lexitile
