// The tile pool as data: counting and finding the remaining tiles, and the random refill
// with a scripted generator, so every draw is known.

#include "game/letters.h"
#include "game/random.h"
#include "game/tile_pool.h"

#include <QTest>

#include <random>
#include <set>
#include <vector>

using namespace lexitile;

namespace {

// A full pool with the tile set laid out in order: position p holds tile p.
PoolCells fullPool() {
    const TileSetBuild build = BuildTileSet();
    PoolCells pool;
    for (int p = 0; p < PoolSize; ++p)
        pool[static_cast<std::size_t>(p)] =
            QString(QLatin1Char(build.tiles[static_cast<std::size_t>(p)]));
    return pool;
}

// A pool in which only the given positions still hold their tile.
PoolCells poolWithOnly(const std::vector<int>& positions) {
    const PoolCells full = fullPool();
    PoolCells pool;
    pool.fill(QString(TakenCell));
    for (const int p : positions)
        pool[static_cast<std::size_t>(p)] = full[static_cast<std::size_t>(p)];
    return pool;
}

// Answers each draw with the next scripted value and records the range it was asked for.
struct ScriptedRandom {
    std::vector<int> answers;
    std::vector<int> askedRanges;
    std::size_t next = 0;
    RandomBelowFn fn() {
        return [this](int n) {
            askedRanges.push_back(n);
            const int answer = next < answers.size() ? answers[next] : 0;
            ++next;
            return answer;
        };
    }
};

} // namespace

class TestTilePool : public QObject {
    Q_OBJECT
private slots:
    void poolPositionsRunDownEachColumn();
    void cellHoldsTile_data();
    void cellHoldsTile();
    void kthRemainingTile_data();
    void kthRemainingTile();
    void everyRemainingTileIsReachableOnce();
    void refill_data();
    void refill();
    void refillAsksForTheRemainingCountAtEachDraw();
    void refillWithTheProgramGeneratorKeepsTheCount();
    void dealPutsEachTileWhereTheShuffleSays();
};

void TestTilePool::poolPositionsRunDownEachColumn() {
    QCOMPARE(PoolPosition(0, 0), 0);
    QCOMPARE(PoolPosition(0, 9), 9);
    QCOMPARE(PoolPosition(1, 0), 10);
    QCOMPARE(PoolPosition(9, 9), 99);
    QCOMPARE(PoolPosition(3, 7), 37);
}

void TestTilePool::cellHoldsTile_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("tile");
    QTest::newRow("letter") << "E" << true;
    QTest::newRow("blank") << " " << true;
    QTest::newRow("taken") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("lower case") << "e" << false;
}

void TestTilePool::cellHoldsTile() {
    QFETCH(QString, cell);
    QFETCH(bool, tile);
    QCOMPARE(CellHoldsTile(cell), tile);
}

void TestTilePool::kthRemainingTile_data() {
    QTest::addColumn<std::vector<int>>("remaining");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("position"); // -1: none
    const std::vector<int> all = [] {
        std::vector<int> v;
        for (int p = 0; p < PoolSize; ++p)
            v.push_back(p);
        return v;
    }();
    QTest::newRow("full, first") << all << 1 << 0;
    QTest::newRow("full, last") << all << 100 << 99;
    QTest::newRow("full, past the end") << all << 101 << -1;
    QTest::newRow("k of 0") << all << 0 << -1;
    QTest::newRow("gaps skipped") << std::vector<int>{4, 17, 58, 93} << 3 << 58;
    QTest::newRow("one left, deep in the pool") << std::vector<int>{77} << 1 << 77;
    QTest::newRow("empty pool") << std::vector<int>{} << 1 << -1;
}

void TestTilePool::kthRemainingTile() {
    QFETCH(std::vector<int>, remaining);
    QFETCH(int, k);
    QFETCH(int, position);
    const PoolCells pool = poolWithOnly(remaining);
    QCOMPARE(CountTilesInPool(pool), int(remaining.size()));
    const std::optional<int> found = KthRemainingTile(pool, k);
    QCOMPARE(found.value_or(-1), position);
}

void TestTilePool::everyRemainingTileIsReachableOnce() {
    // Each draw picks k uniformly from 1..TilesLeft; k must map one-to-one onto the tiles
    // still in the pool, so each has the same chance wherever it lies.
    const std::vector<int> remaining{0, 9, 10, 33, 34, 35, 61, 98, 99};
    const PoolCells pool = poolWithOnly(remaining);
    std::set<int> reached;
    for (int k = 1; k <= int(remaining.size()); ++k)
        reached.insert(KthRemainingTile(pool, k).value());
    QCOMPARE(std::vector<int>(reached.begin(), reached.end()), remaining);
}

void TestTilePool::refill_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<std::vector<int>>("remaining");
    QTest::addColumn<std::vector<int>>("answers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<std::vector<int>>("taken");

    std::vector<int> all;
    for (int p = 0; p < PoolSize; ++p)
        all.push_back(p);

    // Full pool in tile-set order: 0,1 blanks, 2.. "A", 99 "Z". Answer 0 takes the first
    // remaining tile, each later 0 the next one.
    QTest::newRow("seven dots: seven draws")
        << "......." << all << std::vector<int>{0, 0, 0, 0, 0, 0, 0} << "  AAAAA"
        << std::vector<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("A B dot E: cleaned, four drawn")
        << "AB.E" << all << std::vector<int>{99, 98, 97, 96} << "ABEZYYX"
        << std::vector<int>{99, 98, 97, 96};
    QTest::newRow("eight tiles: unchanged, nothing drawn")
        << "ABCDEFGH" << all << std::vector<int>{} << "ABCDEFGH" << std::vector<int>{};
    QTest::newRow("empty pool: cleaned only")
        << "Q..." << std::vector<int>{} << std::vector<int>{0, 0, 0, 0, 0, 0} << "Q"
        << std::vector<int>{};
    QTest::newRow("one tile left: taken wherever it lies")
        << "......." << std::vector<int>{71} << std::vector<int>{0, 0, 0, 0, 0, 0, 0} << "Q"
        << std::vector<int>{71};
    QTest::newRow("two left, five wanted")
        << "ABCD.." << std::vector<int>{5, 99} << std::vector<int>{1, 0, 0} << "ABCDZA"
        << std::vector<int>{99, 5};
}

void TestTilePool::refill() {
    QFETCH(QString, rack);
    QFETCH(std::vector<int>, remaining);
    QFETCH(std::vector<int>, answers);
    QFETCH(QString, expected);
    QFETCH(std::vector<int>, taken);

    PoolCells pool = poolWithOnly(remaining);
    int tilesLeft = CountTilesInPool(pool);
    const int before = tilesLeft;
    ScriptedRandom random{answers, {}};

    QCOMPARE(RefillFromPool(rack, pool, tilesLeft, random.fn()), expected);
    QCOMPARE(tilesLeft, before - int(taken.size()));
    QCOMPARE(CountTilesInPool(pool), tilesLeft);
    for (const int p : taken)
        QCOMPARE(pool[static_cast<std::size_t>(p)], QString(TakenCell));
}

void TestTilePool::refillAsksForTheRemainingCountAtEachDraw() {
    PoolCells pool = poolWithOnly({10, 20, 30});
    int tilesLeft = 3;
    ScriptedRandom random{{2, 0, 0, 0, 0, 0, 0}, {}};
    QCOMPARE(RefillFromPool("", pool, tilesLeft, random.fn()).size(), 3);
    // Three draws find a tile; the four that follow ask over an empty pool and take nothing.
    QCOMPARE(random.askedRanges, (std::vector<int>{3, 2, 1, 0, 0, 0, 0}));
    QCOMPARE(tilesLeft, 0);
}

void TestTilePool::refillWithTheProgramGeneratorKeepsTheCount() {
    PoolCells pool = fullPool();
    int tilesLeft = PoolSize;
    int drawn = 0;
    int seed = 0;
    while (tilesLeft > 0) {
        std::mt19937 generator(static_cast<unsigned>(++seed));
        const RandomBelowFn randomBelow = [&generator](int n) {
            return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(generator);
        };
        const QString rack = RefillFromPool("", pool, tilesLeft, randomBelow);
        drawn += int(rack.size());
        QCOMPARE(CountTilesInPool(pool), tilesLeft);
        QVERIFY(rack.size() == 7 || tilesLeft == 0);
    }
    QCOMPARE(drawn, PoolSize);
}

// Tile order[p] at position p, order as the game has always shuffled it: a deal under a
// given seed is the same game as before, down to each cell.
void TestTilePool::dealPutsEachTileWhereTheShuffleSays() {
    const std::array<int, PoolSize> order = {
        85, 84, 62, 50, 80, 45, 56, 17, 75, 81, 33, 38, 21, 91, 82, 11, 16, 7,  49, 3,
        10, 41, 83, 34, 54, 12, 97, 23, 19, 74, 88, 22, 59, 93, 77, 87, 78, 60, 2,  53,
        96, 36, 61, 9,  52, 42, 68, 8,  51, 44, 20, 43, 98, 94, 95, 76, 35, 71, 69, 14,
        5,  15, 90, 99, 57, 29, 6,  79, 26, 0,  63, 66, 72, 37, 48, 13, 40, 92, 18, 46,
        89, 30, 67, 55, 58, 1,  28, 25, 32, 39, 4,  70, 86, 27, 65, 24, 73, 47, 64, 31};
    std::array<char, PoolSize> tiles{}; // a character of its own for each tile
    for (int i = 0; i < PoolSize; ++i)
        tiles[static_cast<std::size_t>(i)] = static_cast<char>(0x21 + i);
    SeedProgramRandom(2026);
    const PoolCells pool = DealPool(tiles);
    for (std::size_t p = 0; p < pool.size(); ++p)
        QCOMPARE(pool[p], QString(QLatin1Char(static_cast<char>(0x21 + order[p]))));

    // The default tile set: every tile once, wherever the shuffle put it.
    const TileSetBuild build = BuildTileSet();
    std::multiset<QString> dealt;
    std::multiset<QString> expected;
    const PoolCells full = DealPool(build.tiles);
    for (std::size_t p = 0; p < full.size(); ++p) {
        dealt.insert(full[p]);
        expected.insert(QString(QLatin1Char(build.tiles[p])));
    }
    QVERIFY(dealt == expected);
}

QTEST_APPLESS_MAIN(TestTilePool)
#include "test_tile_pool.moc"
