#pragma once
// The lines a search's results are shown in: a header line for each key, a line for each
// word found.

#include <QString>
#include <QStringView>

namespace lexitile {

QString HeaderLine(const QString& key); // "== " + key + " =="
int WordScore(QStringView word);        // sum of letter values; other characters 0
QString WordLine(QStringView word);     // "%s (%d)" with the word and its score
QString WordLine(QStringView word, int score);
// The units of the word line of word with its score (WordScore(word), never below 0).
constexpr qsizetype WordLineSize(QStringView word, int score) {
    qsizetype digits = 1;
    for (; score >= 10; score /= 10)
        ++digits;
    return word.size() + 3 + digits;
}
// Writes that word line from out on, each unit as a Unit (char for a word of ASCII
// characters, which is then the line in UTF-8); returns where it ends.
template <typename Unit> Unit* WriteWordLine(QStringView word, int score, Unit* out) {
    for (const QChar c : word)
        *out++ = static_cast<Unit>(c.unicode());
    Unit* const end = out + (WordLineSize(word, score) - word.size());
    *out = static_cast<Unit>(' ');
    *(out + 1) = static_cast<Unit>('(');
    Unit* digit = end - 1;
    *digit = static_cast<Unit>(')');
    do {
        *--digit = static_cast<Unit>('0' + score % 10);
        score /= 10;
    } while (score > 0);
    return end;
}

} // namespace lexitile
