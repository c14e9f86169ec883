/*
 * Expands the count of each tile kind into one ordered run of characters, blanks first, and totals
 * the counts even past the array's end.
 */
#include "game/letters.h"

namespace lexitile {

TileSetBuild BuildTileSet(const std::array<std::int32_t, 27>& counts) {
    TileSetBuild build;
    for (int kind = 0; kind < 27; ++kind) {
        const char ch = kind == 0 ? ' ' : static_cast<char>('A' + kind - 1);
        for (int n = 0; n < counts[kind]; ++n) {
            if (build.total < TileSetSize)
                build.tiles[build.total] = ch;
            ++build.total;
        }
    }
    return build;
}

} // namespace lexitile
