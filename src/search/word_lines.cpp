#include "search/word_lines.h"

#include "game/letters.h"

#include <algorithm>
#include <iterator>

namespace lexitile {

namespace {

// The decimal digits of a value of at least 0, written backwards from end; returns where
// they begin.
char16_t* writeNumberBefore(char16_t* end, int value) {
    do {
        *--end = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    return end;
}

} // namespace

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
    QString line;
    WordLineInto(word, line);
    return line;
}

void WordLineInto(QStringView word, QString& line) {
    char16_t digits[12];
    char16_t* const digitsEnd = digits + std::size(digits);
    const char16_t* const first = writeNumberBefore(digitsEnd, WordScore(word));
    const auto digitCount = static_cast<qsizetype>(digitsEnd - first);
    // Of the final size at once: lines are made by the thousand.
    line.resize(word.size() + 3 + digitCount);
    char16_t* out = reinterpret_cast<char16_t*>(line.data());
    out = std::copy_n(word.utf16(), word.size(), out);
    *out++ = u' ';
    *out++ = u'(';
    out = std::copy(first, static_cast<const char16_t*>(digitsEnd), out);
    *out = u')';
}

} // namespace lexitile
