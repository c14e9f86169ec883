#pragma once
// The letter tables and the tile set of the game.

#include <QChar>

#include <array>
#include <cstdint>

namespace lexitile {

// Tiles of each kind, indexed by the characters "@" (the blank) to "Z" in code order.
inline constexpr std::array<std::int32_t, 27> TileCounts = {
    2,                                                     // @ blank
    9, 2, 2, 4, 12, 2, 3, 2, 9, 1, 1, 4, 2, 6, 8, 2, 1, 6, // A..R
    4, 6, 4, 2, 2,  1, 2, 1,                               // S..Z
};

// Points of one tile of each letter "A".."Z". A blank is worth 0, which callers supply.
inline constexpr std::array<std::int32_t, 26> LetterValues = {
    1, 3, 3, 2, 1, 4, 2, 4,  1, 8, 5, 1, 3, 1, 1, 3, 10, 1, // A..R
    1, 1, 1, 4, 4, 8, 4, 10,                                // S..Z
};

inline constexpr int TileSetSize = 100;

// A tile character: a space (a blank tile) or "A".."Z".
constexpr bool IsTileChar(QChar c) {
    return c == QLatin1Char(' ') || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Value of a letter "A".."Z"; 0 for any other character.
constexpr int LetterValue(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? LetterValues[c.unicode() - 'A'] : 0;
}

struct TileSetBuild {
    std::array<char, TileSetSize> tiles{}; // one character per tile; a blank is a space
    int total = 0;                         // tiles counted, also past the 100 stored
};

// Walks the counts from "@" to "Z", storing each character (a space for "@") as many times
// as its count; no character is stored past position 99, only the count goes on.
TileSetBuild BuildTileSet(const std::array<std::int32_t, 27>& counts = TileCounts);

inline constexpr const char* TileCountErrorMessage = "Tile count error - call Grandpa";

} // namespace lexitile
