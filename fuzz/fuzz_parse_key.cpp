// Fuzzes the key parser and the two small routines of the key box against the rules
// written out plainly: a key is three characters digit, capital, digit, or "000".

#include "search/search_key.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& key) {
    std::fprintf(stderr, "%s for the key \"%s\"\n", what, qPrintable(key));
    std::abort();
}

// Code units are compared because QChar::isDigit also accepts the digits of other scripts, which
// no key may hold.
bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool expectedValid(const QString& key) {
    if (key == QStringLiteral("000"))
        return true;
    // The size test comes first, so a shorter key is turned down before any character is indexed.
    return key.size() == 3 && isAsciiDigit(key[0]) && key[1].unicode() >= 'A' &&
           key[1].unicode() <= 'Z' && isAsciiDigit(key[2]);
}

void checkParseKey(const QString& key) {
    const QChar untouched(u'#');
    // Neither -7 nor '#' can belong to a valid key, so an output the parser forgets to write shows
    // up. After an invalid key the limits must have become 0, while the letter must still be '#'.
    int left = -7;
    int right = -7;
    QChar letter = untouched;
    QStringList messages;
    const bool valid = lexitile::ParseKey(key, left, right, letter,
                                          [&messages](const QString& m) { messages.append(m); });
    // fail does not return, so past this check a valid key is known to have three characters and
    // the indexing below stays in range.
    if (valid != expectedValid(key))
        fail(valid ? "accepted an invalid key" : "rejected a valid key", key);
    if (valid) {
        if (!messages.isEmpty())
            fail("a message for a valid key", key);
        // The key "2F3" must give 2 and 3. "000" gives 0 and 0 by the same subtraction; only its
        // letter, a space instead of the middle '0', needs a case of its own.
        if (left != key[0].unicode() - '0' || right != key[2].unicode() - '0')
            fail("wrong limits", key);
        const QChar expectedLetter = key == QStringLiteral("000") ? QChar(u' ') : key[1];
        if (letter != expectedLetter)
            fail("wrong board letter", key);
        return;
    }
    if (left != 0 || right != 0)
        fail("limits not zeroed", key);
    if (letter != untouched)
        fail("board letter changed", key);
    // An empty key is rejected silently; any other invalid key gives exactly one message, with the
    // key as it was passed in.
    const QStringList expectedMessages =
        key.isEmpty() ? QStringList{}
                      : QStringList{QStringLiteral("Invalid \"Available Targets\" key: ") + key};
    if (messages != expectedMessages)
        fail("wrong messages", key);
    // Without a sink the parser still answers, and must not call anything.
    int l2 = 1;
    // Starting from 1 shows that this second call zeroes the limits too.
    int r2 = 1;
    QChar c2 = untouched;
    if (lexitile::ParseKey(key, l2, r2, c2, {}) || l2 != 0 || r2 != 0 || c2 != untouched)
        fail("different answer without a message sink", key);
}

// The three checks work together: the ends are clean, the result is a run of the line from its
// first printable character, and nothing printable follows that run. An empty result passes the
// first two for any line, so the last one catches a trim that drops everything.
void checkTrim(const QString& line) {
    const QString trimmed = lexitile::TrimControlAndSpace(line);
    if (!trimmed.isEmpty() && (trimmed.front().unicode() <= 32 || trimmed.back().unicode() <= 32))
        fail("trimmed line still starts or ends in a control or space", line);
    // For a space, "2F3" and a tab, first becomes 1 and the trimmed size is 3, which leaves index
    // 4, the tab, to the last loop.
    qsizetype first = 0;
    while (first < line.size() && line[first].unicode() <= 32)
        ++first;
    if (line.mid(first, trimmed.size()) != trimmed)
        fail("trimmed line is not the middle of the line", line);
    for (qsizetype i = first + trimmed.size(); i < line.size(); ++i)
        if (line[i].unicode() > 32)
            fail("trim dropped a printable character", line);
}

void checkTypedChars(const QString& line) {
    for (const QChar typed : line) {
        const QChar got = lexitile::UpperCaseTypedKeyChar(typed);
        const bool small = typed.unicode() >= 'a' && typed.unicode() <= 'z';
        const QChar expected = small ? QChar(typed.unicode() - 'a' + 'A') : typed;
        if (got != expected)
            fail("typed character changed wrongly", QString(typed));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Returning -1 makes libFuzzer keep the input out of its corpus.
    if (size > 64)
        return -1; // a key line is short; longer inputs teach nothing new
    const auto* bytes = reinterpret_cast<const char*>(data);
    // The first byte picks how the rest is read, so that both ASCII keys and any UTF-16
    // text reach the parser.
    QString line;
    // The size test guards data[0]. An empty input leaves the line empty and still goes through
    // the checks.
    if (size > 0 && (data[0] & 1u) != 0)
        line = QString::fromUtf8(bytes + 1, static_cast<qsizetype>(size - 1));
    else if (size > 0)
        line = QString::fromLatin1(bytes + 1, static_cast<qsizetype>(size - 1));
    checkParseKey(line);
    checkTrim(line);
    // The parser does not trim, so a padded key such as " 2F3 " must fail as it stands and pass
    // once trimmed.
    checkParseKey(lexitile::TrimControlAndSpace(line));
    checkTypedChars(line);
    return 0;
}
