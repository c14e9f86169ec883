// Turn order among the players in play.

#include "game/players.h"

#include <QTest>

using namespace lexitile;

// Pins NextPlayer(prev, count) on zero-based player indexes, so index 0 is player 1. Qt Test runs
// nextPlayer_data() first and then nextPlayer() once for each row.
class TestPlayers : public QObject {
    Q_OBJECT
private slots:
    void nextPlayer_data();
    void nextPlayer();
};

void TestPlayers::nextPlayer_data() {
    QTest::addColumn<int>("prev");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("next");
    QTest::newRow("one player stays") << 0 << 1 << 0;
    QTest::newRow("two: 1 to 2") << 0 << 2 << 1;
    QTest::newRow("two: 2 back to 1") << 1 << 2 << 0;
    QTest::newRow("three: 3 back to 1") << 2 << 3 << 0;
    QTest::newRow("four: 3 to 4") << 2 << 4 << 3;
    // With prev -1 the step still lands on index 0, as -1 + 1 = 0.
    QTest::newRow("nobody: to player 1") << -1 << 3 << 0;
}

void TestPlayers::nextPlayer() {
    QFETCH(int, prev);
    QFETCH(int, count);
    QFETCH(int, next);
    QCOMPARE(NextPlayer(prev, count), next);
}

QTEST_APPLESS_MAIN(TestPlayers)
#include "test_players.moc"
