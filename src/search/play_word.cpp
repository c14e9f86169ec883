#include "search/play_word.h"

#include "game/rack.h"
#include "search/search_key.h"

namespace lexitile {
namespace {

// The word of a result line: the score in parentheses cut away, then the ends trimmed of
// control characters and blanks.
QString wordOfLine(QString line) {
    const qsizetype paren = line.indexOf(u'(');
    if (paren >= 0)
        line.remove(paren, 5); // "(" and a score of up to three digits with its ")"
    return TrimControlAndSpace(line);
}

// The nearest line above lineIndex that starts with "=", or -1.
int headerLineAbove(const QStringList& lines, int lineIndex) {
    for (int i = lineIndex - 1; i >= 0; --i) {
        if (i < lines.size() && lines[i].startsWith(u'='))
            return i;
    }
    return -1;
}

} // namespace

bool AllTileLetters(QStringView text) {
    for (const QChar c : text) {
        if (c != u' ' && (c < u'A' || c > u'Z'))
            return false;
    }
    return true;
}

std::optional<QString> RackLettersOfLine(const QStringList& lines, int lineIndex) {
    if (lineIndex < 0 || lineIndex >= lines.size())
        return std::nullopt;
    QString word = wordOfLine(lines[lineIndex]);
    if (word.isEmpty() || !AllTileLetters(word))
        return std::nullopt;
    const int header = headerLineAbove(lines, lineIndex);
    if (header < 0)
        return std::nullopt;
    // A header line cut shorter than its board letter's place (only an edited box holds
    // one) names no board letter, and then every letter of the word comes from the rack.
    const QString& headerText = lines[header];
    if (headerText.size() >= 5) {
        const qsizetype board = word.indexOf(headerText[4]);
        if (board >= 0)
            word.remove(board, 1);
    }
    return word;
}

PlayResult PlayWordFromLine(const QStringList& lines, int lineIndex, const QString& rack) {
    const std::optional<QString> letters = RackLettersOfLine(lines, lineIndex);
    if (!letters)
        return {PlayResult::Kind::Nothing, rack};
    const TilesTaken taken = TakeTilesOffRack(rack, *letters);
    return {taken.covered ? PlayResult::Kind::Played : PlayResult::Kind::MissingBlank, taken.rack};
}

} // namespace lexitile
