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

// What an edit of the rack box put into it: the characters it inserted, starting at
// position (0-based) of the text after the edit. Empty for an edit that only deleted.
struct TypedText {
    int position = 0;
    QString text;
};

// The characters that turned the text before an edit into the text after it.
TypedText InsertedText(const QString& before, const QString& after);

// The text with every letter in capitals, one character for one, so that every position and
// the caret keep their place: "ß" stays one character (and is no tile).
QString RackCapitals(const QString& text);

// True when the text holds some tile character: a letter A..Z or a space (a blank).
bool HoldsTile(QStringView rack);

// What the rack's rules make of an edit of the rack box, whatever made it: a key, a paste,
// a drop, an input method, cut, undo. Letters become capitals and every character that is
// not a tile goes, so the empty slots' dots give way to whatever the edit brought, wherever
// the caret stood. An edit that brought only characters that are no tiles leaves the rack
// as it was.
struct JudgedRackEdit {
    // The rack after the edit; when the edit brought it past seven tiles, without the tiles
    // past the seventh: what "Yes" keeps.
    RackText kept;
    // The tiles past the seventh, which "Yes" drops; empty when there is nothing to ask.
    QString overflow;
    // The rack as the edit found it, the caret where the edit began: what "No" gives back.
    RackText restored;
};

// accepted: the rack the rules last accepted (or the program last wrote); edited: the box's
// text and caret after the edit.
JudgedRackEdit JudgeRackEdit(const QString& accepted, const RackText& edited);

// The question asked before an edit pushes tiles past the seventh out of the rack; it names
// each tile that "Yes" deletes.
QString OverflowQuestion(const QString& overflow);

// The rack's tiles in order, with empty-slot dots and anything else removed.
QString CleanRack(const QString& rack);

// The seven rack grid cells for a rack: one character each, "0" past the rack's end.
std::array<QString, RackSize> RackCells(const QString& rack);

SavedRack SaveRack(const QString& rack);
// The rack text a saved rack gives back: its slots up to the first NUL.
QString RestoredRackText(const SavedRack& saved);
// All seven slots, NULs included, as the rack grid shows them.
QString SavedRackSlots(const SavedRack& saved);
// A player switched in starts the clock at once unless the saved rack begins with a dot.
bool SavedRackStartsClock(const SavedRack& saved);

// Playing a word: each of its letters leaves the rack (the last letter first), and a blank
// covers each letter the rack lacks. Empty slots' dots never leave.
struct TilesTaken {
    QString rack;        // the rack after the play
    bool covered = true; // false: some letter had no tile and no blank left to cover it
};
TilesTaken TakeTilesOffRack(const QString& rack, QStringView letters);

// Points shown on a rack tile: the letter's value, 0 for a blank.
int RackTileValue(QChar tile);
// How far left of the cell's right edge the value is written: two digits need more room.
int RackValueRightInset(int value);

} // namespace lexitile
