/*
 * Turns a typed line into two limits and a board letter: ParseKeyLine trims it, then ParseKey
 * checks its whole shape before splitting it by position.
 */
#include "search/search_key.h"

namespace lexitile {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isCapital(QChar c) {
    return c >= u'A' && c <= u'Z';
}

// The size test comes first, so that the three reads stay inside the string; "2f3" fails, as only
// capitals pass.
bool isCrossingKey(const QString& key) {
    return key.size() == 3 && isDigit(key[0]) && isCapital(key[1]) && isDigit(key[2]);
}

} // namespace

QString InvalidKeyMessage(const QString& key) {
    return QStringLiteral("Invalid \"Available Targets\" key: ") + key;
}

bool ParseKey(const QString& key, int& leftLimit, int& rightLimit, QChar& boardLetter,
              const MessageSink& showMessage) {
    if (!isCrossingKey(key) && key != QLatin1String("000")) {
        leftLimit = 0;
        rightLimit = 0;
        if (!key.isEmpty() && showMessage)
            showMessage(InvalidKeyMessage(key));
        return false;
    }
    leftLimit = key[0].unicode() - u'0';
    // Past the check above, only "000" has a 0 in the middle.
    boardLetter = key[1] == u'0' ? QChar(u' ') : key[1];
    rightLimit = key[2].unicode() - u'0';
    return true;
}

QChar UpperCaseTypedKeyChar(QChar typed) {
    if (typed >= u'a' && typed <= u'z')
        return QChar(typed.unicode() - u'a' + u'A');
    return typed;
}

QString TrimControlAndSpace(const QString& line) {
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line[first].unicode() <= 32)
        ++first;
    // On a line of spaces alone, first has already reached last: nothing is left, and ParseKey
    // rejects the empty key without a message.
    while (last > first && line[last - 1].unicode() <= 32)
        --last;
    return line.sliced(first, last - first);
}

bool ParseKeyLine(const QString& line, KeyLine& parsed, const MessageSink& showMessage) {
    parsed.key = TrimControlAndSpace(line);
    return ParseKey(parsed.key, parsed.leftLimit, parsed.rightLimit, parsed.boardLetter,
                    showMessage);
}

} // namespace lexitile
