#pragma once
// The rack: what the rack box may hold, how it maps onto the seven cells of the rack grid,
// and the seven-slot form in which a player's rack waits between turns.

#include <QChar>
#include <QString>

#include <array>

namespace lexitile {

inline constexpr int RackSize = 7;

// Shown when a player has no tiles: seven empty slots.
inline constexpr QLatin1StringView EmptyRackText{"......."};

// A saved rack: always seven slots; a rack shorter than seven leaves NUL in the rest.
using SavedRack = std::array<QChar, RackSize>;

// True for the keys that put a tile into the rack: the space bar and the letter keys A..Z.
// The codes are Qt's key codes, compared whole (other keys share their low byte).
bool IsTileKey(int key);

// The text without its character at the 1-based position; unchanged when there is none.
QString DeleteRackChar(const QString& text, int position);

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
