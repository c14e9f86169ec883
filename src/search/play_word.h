#pragma once
// Playing a found word: the tiles the word uses leave the rack, a blank covering each
// letter that the rack lacks, one occurrence of the key's board letter staying on the board.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace lexitile {

// True when every character is a space or "A".."Z" (also for an empty text).
bool AllTileLetters(QStringView text);

struct PlayResult {
    enum class Kind {
        Nothing,      // the line holds no word, or no header line stands above it
        Played,       // the word's tiles left the rack
        MissingBlank, // a letter had no blank to cover it; the rest left the rack
    };
    Kind kind = Kind::Nothing;
    QString rack; // the rack after the play (unchanged for Nothing)
};

// lines are the result box's lines, lineIndex the caret's line, rack the rack text.
PlayResult PlayWordFromLine(const QStringList& lines, int lineIndex, const QString& rack);

} // namespace lexitile
