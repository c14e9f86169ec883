#pragma once
// The rack: what the rack box may hold, how it maps onto the seven cells of the rack grid,
// and the seven-slot form in which a player's rack waits between turns.

#include <QChar>
#include <QString>
#include <QStringView>

#include <array>

namespace lexitile {

inline constexpr int RackSize = 7;

// Shown when a player has no tiles: seven empty slots.
inline constexpr QLatin1StringView EmptyRackText{"......."};

// A saved rack: always seven slots; a rack shorter than seven leaves NUL in the rest.
using SavedRack = std::array<QChar, RackSize>;

// The rack box's text with its caret (the number of characters before it).
struct RackText {
    QString text;
    int caret = 0;
};

// What one key press (or one edit by the mouse) put into the rack box: the characters it
// inserted, starting at position (0-based) of the text after the edit. Empty for a key that
// typed nothing: a modifier, an arrow, Backspace, Return.
struct TypedText {
    int position = 0;
    QString text;
};

// The characters that turned the text before an edit into the text after it.
TypedText InsertedText(const QString& before, const QString& after);

// True when the key put a tile into the rack: it typed a letter A..Z or a space. Judged by
// what the key typed, not by its key code, so Shift+D and a letter from another layout count
// by the character they make.
bool IsTileKey(const TypedText& typed);

// True when the text holds some tile character: a letter A..Z or a space (a blank).
bool HoldsTile(QStringView rack);

// The rack without its character at the 1-based position (unchanged when there is none);
// the caret keeps its place beside the characters it stood between.
RackText DeleteRackChar(const RackText& rack, int position);

// The rack with every character that the edit typed and that is not a tile taken out again:
// a digit, a dot, a letter of another alphabet. Characters that were there before stay.
RackText DropTypedNonTiles(const RackText& rack, const TypedText& typed);

// The rack's tiles in order, with empty-slot dots and anything else removed.
QString CleanRack(const QString& rack);

// The question asked when a typed tile makes the rack eight or more characters long; it
// names the eighth character, the one that "Yes" deletes.
QString EighthTileQuestion(const QString& rack);

// The seven rack grid cells for a rack: one character each, "0" past the rack's end.
std::array<QString, RackSize> RackCells(const QString& rack);

SavedRack SaveRack(const QString& rack);
// The rack text a saved rack gives back: its slots up to the first NUL.
QString RestoredRackText(const SavedRack& saved);
// All seven slots, NULs included, as the rack grid shows them.
QString SavedRackSlots(const SavedRack& saved);
// A player switched in starts the clock at once unless the saved rack begins with a dot.
bool SavedRackStartsClock(const SavedRack& saved);

// Points shown on a rack tile: the letter's value, 0 for a blank.
int RackTileValue(QChar tile);
// How far left of the cell's right edge the value is written: two digits need more room.
int RackValueRightInset(int value);

} // namespace lexitile
