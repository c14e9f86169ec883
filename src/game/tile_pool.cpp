/*
 * Deals the tile set into a pool and tops racks up from it. A drawn cell stays in its place and is
 * marked TakenCell, so positions never shift: RefillFromPool picks a rank, KthRemainingTile turns
 * it into a position past the marked cells, and the refill marks that cell. The caller's tilesLeft
 * has to match the unmarked cells, because it sets the range of ranks drawn.
 */
#include "game/tile_pool.h"

#include "game/letters.h"
#include "game/rack.h"
#include "game/random.h"

#include <numeric>

namespace lexitile {

static_assert(TileSetSize == PoolSize, "the whole tile set is dealt into the pool");

PoolCells DealPool(const std::array<char, PoolSize>& tiles) {
    std::array<int, PoolSize> order{};
    std::iota(order.begin(), order.end(), 0);
    Shuffle(order.data(), PoolSize - 1);
    PoolCells pool;
    for (std::size_t p = 0; p < pool.size(); ++p)
        pool[p] = QString(QLatin1Char(tiles[static_cast<std::size_t>(order[p])]));
    return pool;
}

bool CellHoldsTile(const QString& cell) {
    return !cell.isEmpty() && IsTileChar(cell.at(0));
}

int CountTilesInPool(const PoolCells& pool) {
    int count = 0;
    for (const QString& cell : pool) {
        if (cell != TakenCell)
            ++count;
    }
    return count;
}

std::optional<int> KthRemainingTile(const PoolCells& pool, int k) {
    int seen = 0;
    for (int position = 0; position < PoolSize; ++position) {
        if (pool[static_cast<std::size_t>(position)] == TakenCell)
            continue;
        // With cells "A", "0", "B" and k = 2, position 1 is passed over uncounted and position 2
        // is returned.
        if (++seen == k)
            return position;
    }
    return std::nullopt;
}

QString RefillFromPool(const QString& rack, PoolCells& pool, int& tilesLeft,
                       const RandomBelowFn& randomBelow) {
    QString tiles = CleanRack(rack);
    // Zero or negative for a full or overfull rack, and then the loop draws nothing.
    const int draws = RackSize - static_cast<int>(tiles.size());
    for (int draw = 0; draw < draws; ++draw) {
        const int k = randomBelow(tilesLeft) + 1;
        const std::optional<int> position = KthRemainingTile(pool, k);
        if (!position)
            continue;
        QString& cell = pool[static_cast<std::size_t>(*position)];
        tiles.append(cell.left(1));
        cell = TakenCell;
        --tilesLeft;
    }
    return tiles;
}

} // namespace lexitile
