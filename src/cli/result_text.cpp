/*
 * Writes search results as UTF-8 lines into the caller's string. AppendResultText goes through the
 * keys and hands each word the filter keeps to AppendWordLine, which extends the string through
 * room() and fills the new bytes in place; text with a non-ASCII character is encoded separately
 * and then appended.
 */
#include "cli/result_text.h"

#include "search/word_lines.h"

#include <QByteArray>

#include <algorithm>

namespace lexitile::find {

namespace {

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Where `size` more bytes can follow what out holds; out holds them from now on.
char* room(std::string& out, qsizetype size) {
    // The pointer is taken after resize, which may move the buffer, and is valid only until out
    // grows again. Callers must fill exactly size bytes.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    return out.data() + at;
}

} // namespace

// A batch prints millions of lines, nearly all of them ASCII, which are their own UTF-8.
void AppendLine(std::string& out, QStringView line) {
    // A character from 0x80 up takes more than one byte in UTF-8, so line.size() would not be the
    // byte count.
    if (!isAscii(line)) {
        const QByteArray encoded = line.toUtf8();
        out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
        out.push_back('\n');
        return;
    }
    char* at = room(out, line.size() + 1);
    for (const QChar c : line)
        *at++ = static_cast<char>(c.unicode());
    *at = '\n';
}

void AppendWordLine(std::string& out, QStringView word, int score) {
    if (!isAscii(word)) {
        AppendLine(out, WordLine(word, score));
        return;
    }
    // "CAT" with score 5 gives "CAT (5)": 7 bytes, plus 1 for the line break put where
    // WriteWordLine stopped.
    char* const end = WriteWordLine(word, score, room(out, WordLineSize(word, score) + 1));
    *end = '\n';
}

void AppendResultText(std::string& out, const SearchResults& results, ResultOrder order,
                      const ResultFilter& filter) {
    const bool everyWord = filter.keepsEverything();
    for (qsizetype k = 0; k < results.keyCount(); ++k) {
        // The header is written even when the filter drops all of the key's words.
        AppendLine(out, HeaderLine(results.key(k)));
        const auto appendWord = [&](qsizetype i) {
            const SearchResults::Word word = results.word(i);
            if (everyWord || FilterKeeps(filter, word.text))
                AppendWordLine(out, word.text, word.score);
        };
        if (order == ResultOrder::Found) {
            for (qsizetype i = results.firstWord(k); i < results.endWord(k); ++i)
                appendWord(i);
        } else {
            for (const qsizetype i : OrderedWords(results, k, order))
                appendWord(i);
        }
    }
}

} // namespace lexitile::find
