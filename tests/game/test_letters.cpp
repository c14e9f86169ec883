// The tile set built from the letter table, and what a table that does not add up gives.

#include "game/letters.h"
#include "game/random.h"

#include <QTest>

#include <algorithm>
#include <numeric>

using namespace lexitile;

// Checks the hundred tiles laid out from the table of letter counts, the value of letters, and the
// shuffle. BuildTileSet fills its array in table order, blanks first and then A to Z, and returns
// the sum of the counts beside it. Altered copies of the table show what happens when that sum is
// not 100.
class TestLetters : public QObject {
    Q_OBJECT
private slots:
    void tileSetFollowsTheTable_data() {
        // Both ends are inclusive: two blanks fill 0 and 1, so the nine A tiles fill 2 to 10.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<char>("tile");
        QTest::newRow("blanks") << 0 << 1 << ' ';
        QTest::newRow("A") << 2 << 10 << 'A';
        QTest::newRow("E") << 19 << 30 << 'E';
        QTest::newRow("J") << 47 << 47 << 'J';
        QTest::newRow("Q") << 71 << 71 << 'Q';
        QTest::newRow("Y") << 97 << 98 << 'Y';
        QTest::newRow("Z") << 99 << 99 << 'Z';
    }
    void tileSetFollowsTheTable() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(char, tile);
        const TileSetBuild build = BuildTileSet();
        QCOMPARE(build.total, 100);
        for (int p = first; p <= last; ++p)
            QCOMPARE(build.tiles[static_cast<std::size_t>(p)], tile);
        // The neighbours must differ, which makes the range exact and not merely included in a
        // longer run.
        if (first > 0)
            QVERIFY(build.tiles[static_cast<std::size_t>(first - 1)] != tile);
        if (last < 99)
            QVERIFY(build.tiles[static_cast<std::size_t>(last + 1)] != tile);
    }

    void countsThatDoNotAddUpAreCountedNotStored() {
        auto counts = TileCounts;
        // Entry 0 is the blank and A is 1, so E is 5.
        counts[5] += 3; // three more E tiles: 103 in all
        const TileSetBuild over = BuildTileSet(counts);
        QCOMPARE(over.total, 103);
        QCOMPARE(over.tiles[99], 'X'); // X, Y, Y, Z moved up by three: only X is stored
        counts = TileCounts;
        counts[0] = 0; // no blanks: 98
        const TileSetBuild under = BuildTileSet(counts);
        QCOMPARE(under.total, 98);
        QCOMPARE(under.tiles[0], 'A');
        // The 98 tiles fill 0 to 97, and the places after them stay zero.
        QCOMPARE(under.tiles[98], '\0');
    }

    void lettersAreWorthTheirTableValues() {
        QCOMPARE(LetterValue(QLatin1Char('A')), 1);
        QCOMPARE(LetterValue(QLatin1Char('Q')), 10);
        QCOMPARE(LetterValue(QLatin1Char('Z')), 10);
        QCOMPARE(LetterValue(QLatin1Char('K')), 5);
        QCOMPARE(LetterValue(QLatin1Char(' ')), 0);
        // Lower-case letters have no value; they are not converted.
        QCOMPARE(LetterValue(QLatin1Char('a')), 0);
        QCOMPARE(std::accumulate(TileCounts.begin(), TileCounts.end(), 0), 100);
    }

    void shuffleKeepsTheEntriesAndLeavesShortArraysAlone() {
        SeedProgramRandom(7);
        int values[100];
        std::iota(values, values + 100, 0);
        Shuffle(values, 99);
        int sorted[100];
        std::copy(values, values + 100, sorted);
        std::sort(sorted, sorted + 100);
        // Sorted, the array must read 0 to 99 again, so no entry was lost or doubled.
        for (int i = 0; i < 100; ++i)
            QCOMPARE(sorted[i], i);
        QVERIFY(!std::is_sorted(values, values + 100));
        int one[1] = {42};
        // With 0 or a negative second argument the array must stay untouched.
        Shuffle(one, 0);
        QCOMPARE(one[0], 42);
        Shuffle(one, -1);
        QCOMPARE(one[0], 42);
    }
};

QTEST_MAIN(TestLetters)
#include "test_letters.moc"
