#pragma once
// The face-down tile pool as plain data: 100 cells by pool position (10 x column + row,
// so positions run down each column), each holding its tile's character or "0" once the
// tile has left the pool.

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace lexitile {

inline constexpr int PoolColumns = 10;
inline constexpr int PoolRows = 10;
inline constexpr int PoolSize = PoolColumns * PoolRows;

// What a cell holds once its tile has been taken.
inline constexpr QLatin1StringView TakenCell{"0"};

using PoolCells = std::array<QString, PoolSize>;

constexpr int PoolPosition(int col, int row) {
    return PoolRows * col + row;
}

// A pool dealt afresh from tiles, one character per tile: position p holds tile order[p],
// where order is 0..99 put in a random order by Shuffle, from the program's generator.
PoolCells DealPool(const std::array<char, PoolSize>& tiles);

// True when the cell's first character is a tile character.
bool CellHoldsTile(const QString& cell);

// Cells that still hold a tile, counted as the draws count them: every cell but "0".
int CountTilesInPool(const PoolCells& pool);

// Pool position of the k-th remaining tile (1-based) in position order, if there is one.
std::optional<int> KthRemainingTile(const PoolCells& pool, int k);

// A uniformly distributed integer in 0..n-1 (0 for n of 0 or less).
using RandomBelowFn = std::function<int(int n)>;

// Cleans the rack and draws tiles at random until it holds seven: each draw picks among the
// remaining tiles only, so every tile left has the same chance wherever it lies. A draw
// from an empty pool takes nothing. Returns the new rack; the pool and tilesLeft follow.
QString RefillFromPool(const QString& rack, PoolCells& pool, int& tilesLeft,
                       const RandomBelowFn& randomBelow);

} // namespace lexitile
