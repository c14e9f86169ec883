#pragma once
// Playing a found word: the tiles the word uses leave the rack, a blank covering each
// letter that the rack lacks, one occurrence of the key's board letter staying on the board.
// This part reads a result line; the rack's own rule is TakeTilesOffRack (game/rack.h).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lexitile {

// True when every character is a space or "A".."Z" (also for an empty text).
bool AllTileLetters(QStringView text);

// The letters a result line asks of the rack: its word, the score in parentheses cut away,
// without the first occurrence of its key's board letter, which is on the board already.
// nullopt when the line holds no word or no header line stands above it. lines are the
// result box's lines, lineIndex the caret's line.
std::optional<QString> RackLettersOfLine(const QStringList& lines, int lineIndex);

struct PlayResult {
    enum class Kind {
        Nothing,      // the line holds no word, or no header line stands above it
        Played,       // the word's tiles left the rack
        MissingBlank, // a letter had no blank to cover it; the rest left the rack
    };
    Kind kind = Kind::Nothing;
    QString rack; // the rack after the play (unchanged for Nothing)
};

// The whole play of a line on a rack text.
PlayResult PlayWordFromLine(const QStringList& lines, int lineIndex, const QString& rack);

} // namespace lexitile
