// The model of a whole game without any window: the steps of start-up, switching players,
// the hand-over, the pool, the refill, playing a word, the rack's question and the clock,
// each with the state it leaves; then seeded random sequences of every operation, checking
// after each step that every tile is accounted for, that no rack holds more than seven
// tiles, and that nothing but the wait's own seconds changes anything during a hand-over.

#include "game/game.h"
#include "game/random.h"

#include <QTest>

#include <random>

using namespace lexitile;

namespace {

QString nul(int count = 1) {
    return QString(count, QChar(u'\0'));
}

QString savedSlots(const SavedRack& saved) {
    return QString(saved.data(), RackSize);
}

QString cells(const Game& game) {
    QString text;
    for (const QString& cell : game.rackCells())
        text += cell;
    return text;
}

QString poolText(const Game& game) {
    QString text;
    for (const QString& cell : game.pool())
        text += cell;
    return text;
}

// A game with a clock of the test's and the program's generator seeded.
struct Table {
    QDateTime now{QDate(2026, 6, 1), QTime(12, 0, 0)};
    std::function<int(int)> draw = RandomBelow;
    Game game{GameSeams{[this] { return now; }, [this](int n) { return draw(n); }}};

    explicit Table(std::uint64_t seed = 7) { SeedProgramRandom(seed); }

    // Start-up as the window runs it: a reset, two players, a reset, then the first
    // activation shows player 1.
    Table& started(int players = 2) {
        game.reset();
        game.setPlayerCount(2);
        game.reset();
        game.firstActivation();
        if (players != 2)
            game.setPlayerCount(players);
        return *this;
    }

    // Types text over the whole rack, as selecting all and typing would; answer is given to
    // a question, if one comes.
    bool type(const QString& text, bool answer = false) {
        return game.editRack({text, static_cast<int>(text.size())},
                             [answer](const QString&) { return answer; });
    }

    void handOver() {
        QVERIFY(game.selectPlayer(-1));
        while (game.passHandOverSecond()) {
        }
    }

    void later(int ms) { now = now.addMSecs(ms); }
};

// Everything a player or the window can read of a game, as one text.
QString snapshot(const Game& game) {
    QStringList parts;
    parts << QString::number(int(game.phase())) << QString::number(game.currentPlayer())
          << QString::number(game.previousPlayer()) << QString::number(game.playerCount());
    for (int p = 0; p < MaxPlayers; ++p)
        parts << savedSlots(game.savedRack(p));
    parts << game.rack().text << QString::number(game.rack().caret) << game.rackBoxText().text
          << cells(game) << poolText(game) << QString::number(game.tilesLeft())
          << QString::number(game.wordPlayed()) << QString::number(game.clock().running)
          << QString::number(game.clock().shown) << game.clock().text
          << game.clock().turnEnd.toString(Qt::ISODateWithMs)
          << QString::number(game.clock().starts) << QString::number(game.waitBar())
          << QString::number(game.turn());
    return parts.join(u'|');
}

} // namespace

class TestGame : public QObject {
    Q_OBJECT
private slots:
    void startUp();
    void theTileSetIsDealtWhole();
    void switchingSavesAndRestoresRacks();
    void handOverRoundTheTable_data();
    void handOverRoundTheTable();
    void handOverHidesTheRackAndRefusesEveryOperation();
    void firstActivationDropsNoPlayersRack();
    void poolTilesIntoTheRack();
    void refillDrawsFromTheTilesLeft();
    void playingAWord_data();
    void playingAWord();
    void theQuestionPastSevenTiles();
    void anOperationDuringTheQuestionVoidsTheEdit();
    void resetAndPlayerCount();
    void theClock();
    void searchStarts();
    void randomSequencesKeepEveryRule_data();
    void randomSequencesKeepEveryRule();
};

void TestGame::startUp() {
    Table t;
    Game& g = t.game;
    QCOMPARE(g.tileTotal(), 100);
    QCOMPARE(g.phase(), GamePhase::NoPlayer);
    QCOMPARE(g.playerCount(), 0);
    QCOMPARE(g.tilesLeft(), 0);
    QCOMPARE(g.clock().shown, false);
    QVERIFY(g.auditProblems().isEmpty());

    t.started();
    QCOMPARE(g.phase(), GamePhase::Turn);
    QCOMPARE(g.currentPlayer(), 0);
    QCOMPARE(g.previousPlayer(), -1);
    QCOMPARE(g.playerCount(), 2);
    QCOMPARE(savedSlots(g.savedRack(0)), ".......");
    QCOMPARE(savedSlots(g.savedRack(1)), ".......");
    QCOMPARE(savedSlots(g.savedRack(2)), nul(7));
    QCOMPARE(g.rack().text, ".......");
    QCOMPARE(cells(g), ".......");
    QCOMPARE(g.tilesLeft(), 100);
    // The clock label shows a full turn, not running.
    QCOMPARE(g.clock().running, false);
    QCOMPARE(g.clock().shown, true);
    QCOMPARE(g.clock().text, "3:00");
    QCOMPARE(g.wordPlayed(), false);
    QVERIFY(g.auditProblems().isEmpty());
}

void TestGame::theTileSetIsDealtWhole() {
    Table t;
    t.started();
    const QString first = poolText(t.game);
    QCOMPARE(first.count(u' '), 2);
    QCOMPARE(first.count(u'E'), 12);
    QCOMPARE(first.count(u'A'), 9);
    QCOMPARE(first.count(u'Z'), 1);
    QCOMPARE(first.count(u'0'), 0);
    QVERIFY(t.game.reset());
    QVERIFY(poolText(t.game) != first); // laid out afresh
}

void TestGame::switchingSavesAndRestoresRacks() {
    Table t;
    Game& g = t.started().game;
    QVERIFY(t.type("ABCDEFG"));
    QVERIFY(g.keyReleasedInRack());
    QVERIFY(g.clock().running);
    const quint64 turn = g.turn();

    QVERIFY(g.selectPlayer(1));
    QCOMPARE(g.turn(), turn + 1);
    QCOMPARE(g.currentPlayer(), 1);
    QCOMPARE(g.previousPlayer(), 0);
    QCOMPARE(savedSlots(g.savedRack(0)), "ABCDEFG");
    QCOMPARE(g.rack().text, ".......");
    QCOMPARE(g.clock().running, false); // a saved rack of dots starts no clock
    QCOMPARE(g.clock().text, "3:00");
    QVERIFY(!g.selectPlayer(1)); // the button already checked

    // A rack of four, saved with NUL slots and restored as it was.
    QVERIFY(t.type("AB C"));
    QVERIFY(g.selectPlayer(0));
    QCOMPARE(savedSlots(g.savedRack(1)), "AB C" + nul(3));
    QCOMPARE(g.rack().text, "ABCDEFG");
    QCOMPARE(g.rack().caret, 7);
    QVERIFY(g.clock().running); // a saved rack of tiles starts the clock at once
    QCOMPARE(g.clock().turnEnd, t.now.addSecs(180));
    QVERIFY(g.selectPlayer(1));
    QCOMPARE(g.rack().text, "AB C");
    QCOMPARE(cells(g), "AB C" + nul(3));
    QVERIFY(!g.selectPlayer(2)); // not in play with two players
    QVERIFY(g.auditProblems().isEmpty());
}

void TestGame::handOverRoundTheTable_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<QList<int>>("turns");
    QTest::newRow("one player") << 1 << QList<int>{0, 0, 0};
    QTest::newRow("two players") << 2 << QList<int>{1, 0, 1};
    QTest::newRow("three players") << 3 << QList<int>{1, 2, 0, 1};
    QTest::newRow("four players") << 4 << QList<int>{1, 2, 3, 0};
}

void TestGame::handOverRoundTheTable() {
    QFETCH(int, players);
    QFETCH(QList<int>, turns);
    Table t;
    Game& g = t.started(players).game;
    QVERIFY(t.type("CAT"));
    for (const int expected : turns) {
        t.handOver();
        QCOMPARE(g.phase(), GamePhase::Turn);
        QCOMPARE(g.currentPlayer(), expected);
        // The hand-over's end goes through the switch as a click would: the player before
        // is the one now shown.
        QCOMPARE(g.previousPlayer(), expected);
        QCOMPARE(g.rack().text, expected == 0 ? "CAT" : ".......");
        QCOMPARE(g.clock().running, expected == 0); // player 1's rack starts it
        QVERIFY(g.auditProblems().isEmpty());
    }
}

void TestGame::handOverHidesTheRackAndRefusesEveryOperation() {
    Table t;
    Game& g = t.started().game;
    QVERIFY(t.type("DOG"));
    QVERIFY(g.keyReleasedInRack());
    t.later(5000);
    QCOMPARE(g.tickClock(), Game::ClockTick::Counting);
    QCOMPARE(g.clock().text, "2:55");
    const quint64 turn = g.turn();

    QVERIFY(g.selectPlayer(-1));
    QCOMPARE(g.turn(), turn + 1);
    QCOMPARE(g.phase(), GamePhase::HandOver);
    QCOMPARE(g.currentPlayer(), -1);
    QCOMPARE(g.previousPlayer(), 0);
    QCOMPARE(savedSlots(g.savedRack(0)), "DOG" + nul(4));
    QCOMPARE(g.rack().text, ".......");
    QCOMPARE(cells(g), ".......");
    QVERIFY(!g.clock().running);
    QCOMPARE(g.clock().shown, true);
    QCOMPARE(g.clock().text, "2:55"); // the time it stopped at
    QCOMPARE(g.waitBar(), 10);        // as the window was built
    QVERIFY(!g.takesInput());

    const QString before = snapshot(g);
    int changes = 0;
    connect(&g, &Game::changed, [&] { ++changes; });
    QVERIFY(!g.editRack({"QQ", 2}, [](const QString&) { return true; }));
    QVERIFY(!g.keyReleasedInRack());
    QCOMPARE(g.takePoolTile(0), Game::PoolTake::Refused);
    QCOMPARE(g.drawTiles(), std::nullopt);
    QCOMPARE(g.beginSearch(), Game::SearchStart::Refused);
    QCOMPARE(g.playWord(QString("DOG")), Game::Play::Refused);
    for (int player = -1; player < 4; ++player)
        QVERIFY(!g.selectPlayer(player));
    QVERIFY(!g.firstActivation());
    QVERIFY(!g.reset());
    QVERIFY(!g.setPlayerCount(3));
    QCOMPARE(g.tickClock(), Game::ClockTick::Stopped);
    QCOMPARE(snapshot(g), before);
    QVERIFY(changes >= 10); // each refusal has the window draw the state again

    QList<int> bar;
    while (g.passHandOverSecond())
        bar << g.waitBar();
    bar << g.waitBar();
    QCOMPARE(bar, (QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    QCOMPARE(g.currentPlayer(), 1);
    QVERIFY(!g.passHandOverSecond());
    // The next hand-over starts with the bar where the last one left it.
    QVERIFY(g.selectPlayer(-1));
    QCOMPARE(g.waitBar(), 0);
    QVERIFY(g.passHandOverSecond());
    QCOMPARE(g.waitBar(), 9);
}

void TestGame::firstActivationDropsNoPlayersRack() {
    Table t;
    Game& g = t.game;
    g.reset();
    g.setPlayerCount(2);
    // Before the first activation no rack may be worked on.
    QVERIFY(!t.type("CAT"));
    QCOMPARE(g.takePoolTile(0), Game::PoolTake::Refused);
    QCOMPARE(g.beginSearch(), Game::SearchStart::NoPlayer);
    // A player chosen before it (a screen reader's action) keeps the turn.
    QVERIFY(g.selectPlayer(1));
    QVERIFY(t.type("DOG"));
    QVERIFY(!g.firstActivation());
    QCOMPARE(g.currentPlayer(), 1);
    QCOMPARE(g.rack().text, "DOG");
}

void TestGame::poolTilesIntoTheRack() {
    Table t;
    Game& g = t.started().game;
    const QString pool = poolText(g);
    QCOMPARE(g.takePoolTile(5), Game::PoolTake::RackFull); // seven dots count as seven
    QVERIFY(t.type("AB"));
    QCOMPARE(g.takePoolTile(5), Game::PoolTake::Taken);
    QCOMPARE(g.rack().text, "AB" + pool.mid(5, 1));
    QCOMPARE(cells(g), "AB" + pool.mid(5, 1) + "0000");
    QCOMPARE(g.tilesLeft(), 99);
    QCOMPARE(g.pool()[5], "0");
    QCOMPARE(g.takePoolTile(5), Game::PoolTake::NoTile);
    QCOMPARE(g.takePoolTile(100), Game::PoolTake::Refused);
    for (int p = 10; p < 14; ++p)
        QCOMPARE(g.takePoolTile(p), Game::PoolTake::Taken);
    QCOMPARE(g.takePoolTile(20), Game::PoolTake::RackFull);
    QCOMPARE(g.tilesLeft(), 95);
    QCOMPARE(g.rack().text.size(), 7);
    QVERIFY(g.auditProblems().isEmpty());
    // The taken tiles go with their player's rack and come back with it.
    const QString taken = g.rack().text;
    QVERIFY(g.selectPlayer(1));
    QVERIFY(g.selectPlayer(0));
    QCOMPARE(g.rack().text, taken);
    QVERIFY(g.auditProblems().isEmpty());
}

void TestGame::refillDrawsFromTheTilesLeft() {
    Table t;
    Game& g = t.started().game;
    QList<int> asked;
    t.draw = [&](int n) {
        asked << n;
        return 0; // always the first tile left, in position order
    };
    const QString pool = poolText(g);
    QCOMPARE(g.drawTiles(), 7); // the seven dots go, seven tiles come
    QCOMPARE(g.rack().text, pool.left(7));
    QCOMPARE(asked, (QList<int>{100, 99, 98, 97, 96, 95, 94}));
    QCOMPARE(g.tilesLeft(), 93);
    QVERIFY(g.clock().running);
    QCOMPARE(g.drawTiles(), 0); // a full rack draws nothing
    QVERIFY(g.auditProblems().isEmpty());

    // An empty pool: the rack stays short.
    t.draw = [](int) { return 0; };
    QVERIFY(g.selectPlayer(1));
    for (int round = 0; round < 14; ++round) {
        QVERIFY(t.type(""));
        g.drawTiles();
        QVERIFY(g.auditProblems().isEmpty());
    }
    QCOMPARE(g.tilesLeft(), 0);
    QVERIFY(t.type("QI"));
    QCOMPARE(g.drawTiles(), 0);
    QCOMPARE(g.rack().text, "QI");
    QVERIFY(g.auditProblems().isEmpty());
}

void TestGame::playingAWord_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<QString>("letters"); // the word without its board letter
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("after");
    const int played = int(Game::Play::Played);
    const int missing = int(Game::Play::MissingBlank);
    QTest::newRow("CAT under 1A1") << "CTXE"
                                   << "CT" << played << "XE";
    QTest::newRow("a blank covers the A") << "CT E"
                                          << "CAT" << played << "E";
    QTest::newRow("no blank to cover") << "CTE"
                                       << "CAT" << missing << "E";
    QTest::newRow("two of a letter") << "AAB"
                                     << "A" << played << "AB";
}

void TestGame::playingAWord() {
    QFETCH(QString, rack);
    QFETCH(QString, letters);
    QFETCH(int, outcome);
    QFETCH(QString, after);
    Table t;
    Game& g = t.started().game;
    QVERIFY(t.type(rack));
    QCOMPARE(g.playWord(std::nullopt), Game::Play::Nothing); // a line that holds no word
    QCOMPARE(g.wordPlayed(), false);
    QCOMPARE(int(g.playWord(letters)), outcome);
    QCOMPARE(g.rack().text, after);
    QCOMPARE(g.rack().caret, 0);
    QCOMPARE(g.wordPlayed(), true);
    QCOMPARE(g.playWord(after), Game::Play::AlreadyPlayed);
    QCOMPARE(g.rack().text, after);
    QCOMPARE(g.beginSearch(), Game::SearchStart::Started);
    QCOMPARE(g.wordPlayed(), false);
}

void TestGame::theQuestionPastSevenTiles() {
    Table t;
    Game& g = t.started().game;
    QVERIFY(t.type("ABCDEFG"));
    QString asked;
    RackText shownMeanwhile;
    QString cellsMeanwhile;
    const auto answer = [&](bool yes) {
        return [&, yes](const QString& question) {
            asked = question;
            shownMeanwhile = g.rackBoxText();
            cellsMeanwhile = cells(g);
            return yes;
        };
    };
    // A letter typed at the end: "Yes" drops it as the eighth, "No" as the one typed.
    QVERIFY(g.editRack({"ABCDEFGH", 8}, answer(true)));
    QCOMPARE(asked, "Adding this will delete the final tile H. Proceed?");
    QCOMPARE(shownMeanwhile.text, "ABCDEFGH");
    QCOMPARE(cellsMeanwhile, "ABCDEFG");
    QCOMPARE(g.rack().text, "ABCDEFG");
    QCOMPARE(g.rackBoxText().text, "ABCDEFG");
    // At the front: "Yes" keeps the new letter and drops the old seventh.
    QVERIFY(g.editRack({"XABCDEFG", 1}, answer(true)));
    QCOMPARE(asked, "Adding this will delete the final tile G. Proceed?");
    QCOMPARE(g.rack().text, "XABCDEF");
    QCOMPARE(g.rack().caret, 1);
    QVERIFY(g.editRack({"YXABCDEF", 1}, answer(false)));
    QCOMPARE(g.rack().text, "XABCDEF");
    QCOMPARE(g.rack().caret, 0);
    // A digit changes nothing, and a pasted run past seven names each tile that goes.
    QVERIFY(g.editRack({"XAB1CDEF", 4}, answer(true)));
    QCOMPARE(g.rack().text, "XABCDEF");
    QVERIFY(g.editRack({"XABCDEFQ Z", 10}, answer(true)));
    QCOMPARE(asked, "Adding this will delete the final tiles Q, a blank and Z. Proceed?");
    QCOMPARE(g.rack().text, "XABCDEF");
    QVERIFY(g.auditProblems().isEmpty());
}

void TestGame::anOperationDuringTheQuestionVoidsTheEdit() {
    Table t;
    Game& g = t.started().game;
    QVERIFY(t.type("ABCDEFG"));
    // While the box is open a reset comes (a screen reader pressed the button): the
    // answer that follows is for a rack that is gone.
    QVERIFY(!g.editRack({"ABCDEFGH", 8}, [&](const QString&) {
        g.reset();
        return true;
    }));
    QCOMPARE(g.rack().text, ".......");
    QCOMPARE(g.rackBoxText().text, ".......");
    QCOMPARE(cells(g), ".......");
    // The typed key coming up while the box is open, or a tick of the clock, is no
    // operation on the rack: the answer still counts.
    QVERIFY(t.type("ABCDEFG"));
    QVERIFY(g.editRack({"ZABCDEFG", 1}, [&](const QString&) {
        g.keyReleasedInRack();
        t.later(1000);
        g.tickClock();
        return true;
    }));
    QCOMPARE(g.rack().text, "ZABCDEF");
    QVERIFY(g.clock().running);
    QVERIFY(g.auditProblems().isEmpty());
}

void TestGame::resetAndPlayerCount() {
    Table t;
    Game& g = t.started(4).game;
    QVERIFY(g.selectPlayer(3));
    QVERIFY(t.type("XYZ"));
    QVERIFY(g.selectPlayer(2));
    QCOMPARE(g.drawTiles(), 7);
    QVERIFY(g.keyReleasedInRack());
    QCOMPARE(g.tilesLeft(), 93);
    // Two players: racks 1 and 2 emptied, 3 and 4 keep their letters, none of them the
    // pool's; the pool is whole again; the clock runs on.
    QVERIFY(g.setPlayerCount(2));
    QCOMPARE(g.currentPlayer(), 0);
    QCOMPARE(g.previousPlayer(), -1);
    QCOMPARE(savedSlots(g.savedRack(0)), ".......");
    QCOMPARE(savedSlots(g.savedRack(1)), ".......");
    QCOMPARE(savedSlots(g.savedRack(3)), "XYZ" + nul(4));
    QCOMPARE(g.tilesLeft(), 100);
    QVERIFY(g.clock().running);
    QCOMPARE(g.tilesFromPool(2), TileTally{});
    QVERIFY(g.auditProblems().isEmpty());
    // After a reset the rack on screen is player 1's.
    QVERIFY(t.type("CAT"));
    QVERIFY(g.selectPlayer(1));
    QCOMPARE(savedSlots(g.savedRack(0)), "CAT" + nul(4));
    QVERIFY(!g.setPlayerCount(0));
    QVERIFY(!g.setPlayerCount(5));
}

void TestGame::theClock() {
    Table t;
    Game& g = t.started().game;
    QCOMPARE(g.tickClock(), Game::ClockTick::Stopped);
    QVERIFY(g.keyReleasedInRack()); // any key, even one that changes nothing
    QCOMPARE(g.clock().starts, 1);
    QCOMPARE(g.clock().turnEnd, t.now.addSecs(180));
    t.later(1000);
    QCOMPARE(g.tickClock(), Game::ClockTick::Counting);
    QCOMPARE(g.clock().text, "2:59");
    QVERIFY(g.keyReleasedInRack()); // running: no restart
    QCOMPARE(g.clock().starts, 1);
    QCOMPARE(g.drawTiles(), 7); // running: no restart either
    QCOMPARE(g.clock().starts, 1);
    t.later(179'000);
    QCOMPARE(g.tickClock(), Game::ClockTick::Counting);
    QCOMPARE(g.clock().text, "0:00");
    t.later(1000);
    QCOMPARE(g.tickClock(), Game::ClockTick::Expired);
    QCOMPARE(g.clock().running, false);
    QCOMPARE(g.clock().shown, false);
    QCOMPARE(g.rack().text.size(), 7); // the rack is left as it was
    QVERIFY(g.keyReleasedInRack());
    QCOMPARE(g.clock().starts, 2);
    QCOMPARE(g.clock().text, "3:00");
}

void TestGame::searchStarts() {
    Table t;
    Game& g = t.started().game;
    QVERIFY(t.type("CAT"));
    QCOMPARE(g.playWord(QString("CT")), Game::Play::Played);
    QCOMPARE(g.beginSearch(), Game::SearchStart::Started);
    QCOMPARE(g.wordPlayed(), false);
    // A switch or a reset leaves the played flag alone.
    QCOMPARE(g.playWord(QString("A")), Game::Play::Played);
    QVERIFY(g.selectPlayer(1));
    QVERIFY(g.reset());
    QCOMPARE(g.wordPlayed(), true);
}

void TestGame::randomSequencesKeepEveryRule_data() {
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 24; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

// Every operation, chosen at random with random arguments, in any phase: blanks, racks
// typed over and emptied, pools run dry, resets and new player counts, questions answered
// either way and operations that come while a question is open.
void TestGame::randomSequencesKeepEveryRule() {
    QFETCH(int, seed);
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const auto below = [&](int n) { return static_cast<int>(random() % std::uint32_t(n)); };
    Table t(static_cast<std::uint64_t>(seed));
    t.draw = [&](int n) { return n <= 0 ? 0 : below(n); }; // as the program's draw
    Game& g = t.game;
    t.started(1 + below(4));

    const QString typed = QStringLiteral("ABCEHQZ  .1aeß");
    const auto randomEdit = [&] {
        QString text = g.rack().text;
        const int at = below(int(text.size()) + 1);
        switch (below(4)) {
        case 0: // a paste or a key at a place
            for (int n = below(9); n > 0; --n)
                text.insert(at, typed[below(int(typed.size()))]);
            break;
        case 1: // a deletion
            text.remove(at, below(4));
            break;
        case 2: // typed over everything
            text = typed.mid(below(int(typed.size())), below(9));
            break;
        default: // a caret move
            break;
        }
        return RackText{text, below(int(text.size()) + 1)};
    };
    std::function<void(int)> step;
    int steps = 0, handOverSteps = 0, questions = 0;
    const auto ask = [&](const QString&) {
        ++questions;
        if (below(5) == 0)
            step(below(12)); // something else comes while the box is open
        return below(2) == 0;
    };
    step = [&](int operation) {
        switch (operation) {
        case 0:
        case 1:
            g.editRack(randomEdit(), ask);
            break;
        case 2:
            g.keyReleasedInRack();
            break;
        case 3:
            g.takePoolTile(below(101));
            break;
        case 4:
            g.drawTiles();
            break;
        case 5:
            g.beginSearch();
            break;
        case 6: {
            const QString rack = g.rack().text;
            g.playWord(below(4) == 0 ? std::nullopt
                                     : std::optional<QString>(rack.mid(below(4), below(5)) +
                                                              typed.mid(below(6), below(3))));
            break;
        }
        case 7:
            g.selectPlayer(below(5) - 1);
            break;
        case 8:
            g.passHandOverSecond();
            break;
        case 9:
            if (below(8) == 0)
                g.reset();
            break;
        case 10:
            if (below(12) == 0)
                g.setPlayerCount(below(6));
            break;
        case 11:
            t.later(below(40'000));
            g.tickClock();
            break;
        default:
            g.firstActivation();
            break;
        }
    };
    for (int i = 0; i < 6000; ++i) {
        const bool handingOver = g.phase() == GamePhase::HandOver;
        // A hand-over's seconds pass often enough that most steps are turns.
        const int operation = handingOver && below(3) == 0 ? 8 : below(14);
        const QString before = snapshot(g);
        step(operation);
        ++steps;
        if (handingOver && operation != 8) {
            ++handOverSteps;
            QCOMPARE(snapshot(g), before);
        }
        const QStringList problems = g.auditProblems();
        if (!problems.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1 (operation %2): %3")
                                 .arg(i)
                                 .arg(operation)
                                 .arg(problems.join(QStringLiteral("; ")))));
    }
    // How far the sequence reached, for the record.
    qInfo("%d steps, %d of them during a hand-over, %d questions asked", steps, handOverSteps,
          questions);
    QVERIFY(handOverSteps > 100);
    QVERIFY(questions > 10);
}

QTEST_MAIN(TestGame)
#include "test_game.moc"
