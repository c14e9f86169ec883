// A game kept and taken up again: the record of a game in progress, its text and back, a
// resume that brings every rack and the pool back with the turn of the player whose it was
// and the clock stopped; and texts that are no game of ours, each refused with its reason.

#include "game/kept_game.h"
#include "game/random.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace lexitile;

namespace {

// A Game on a clock that stands at noon until a test changes now, with a draw generator that gives
// no surprises. The clock seam captures this, so a Table has to stay where it was made: pass it by
// reference, as gameInProgress takes it, and don't copy it.
struct Table {
    QDateTime now{QDate(2026, 6, 1), QTime(12, 0, 0)};
    // The second seam answers the middle of the range, so a range of 100 gives 50, and an empty
    // range gives 0.
    Game game{GameSeams{[this] { return now; }, [](int n) { return n > 0 ? n / 2 : 0; }}};

    // Each Table seeds the program-wide generator again before its game is reset, so two Tables in
    // one test start from the same random sequence.
    explicit Table(int players = 3) {
        SeedProgramRandom(11);
        game.reset();
        game.setPlayerCount(players);
        game.firstActivation();
    }
    void type(const QString& text) {
        game.editRack({text, static_cast<int>(text.size())}, [](const QString&) { return false; });
    }
};

// Joins the cells in position order with the taken ones included, so comparing two of these texts
// compares where each tile lies and not just which tiles remain.
QString poolText(const Game& game) {
    QString text;
    for (const QString& cell : game.pool())
        text += cell;
    return text;
}

// A game in its middle: player 1 drew and played, player 2 took pool tiles and typed, and
// it is player 2's turn.
GameRecord gameInProgress(Table& t) {
    // Players count from 0 here: the player who draws and plays has index 0, and selectPlayer(1)
    // passes the turn to the second.
    Game& g = t.game;
    g.drawTiles();
    g.playWord(g.rack().text.left(2));
    g.selectPlayer(1);
    t.type("Q");
    g.takePoolTile(3);
    g.takePoolTile(40);
    g.keyReleasedInRack();
    // The optional may be dereferenced because a player is already shown; before that, record()
    // has nothing to give. The keys are then set on the record itself, not through the game, and
    // the refusal row that turns 2F3 into 2F4 needs them in the text.
    GameRecord record = *g.record();
    record.keys = QStringLiteral("2F3\n0T7\n000");
    return record;
}

// A kept text with its game changed by change, and the hash made to fit again: a file no
// accident made.
QByteArray forged(const GameRecord& record, const std::function<void(QJsonObject&)>& change) {
    // Only the game object is changed, then hashed again in its compact form and stored as hex.
    // The hash has to match, or the reader would stop at "it is damaged" and the rules about
    // racks, pool and players would go untested.
    QJsonObject document = QJsonDocument::fromJson(KeptGameText(record, QDateTime())).object();
    QJsonObject game = document.value("game").toObject();
    change(game);
    document.insert("game", game);
    const QByteArray body = QJsonDocument(game).toJson(QJsonDocument::Compact);
    document.insert(
        "sha256",
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
    return QJsonDocument(document).toJson();
}

} // namespace

class TestKeptGame : public QObject {
    Q_OBJECT
private slots:
    void aGameComesBackAsItWas();
    void aHandOverComesBackAsTheTurnItHandedOn();
    void nothingIsKeptBeforeAPlayerIsShown();
    void refusedTexts_data();
    void refusedTexts();
};

void TestKeptGame::aGameComesBackAsItWas() {
    Table before;
    const GameRecord record = gameInProgress(before);
    QCOMPARE(record.player, 1);
    // The clock must run here, or finding it stopped after the resume would prove nothing.
    QVERIFY(before.game.clock().running);

    // Half an hour past the Table's own clock, so the time read back can only have come from the
    // text.
    const QDateTime kept(QDate(2026, 6, 1), QTime(12, 30, 5));
    const QByteArray text = KeptGameText(record, kept);
    const KeptGameRead read = ReadKeptGameText(text);
    QCOMPARE(read.problem, QString());
    QVERIFY(read.record);
    QCOMPARE(*read.record, record);
    QCOMPARE(read.kept, kept);

    // Two players on purpose of contrast: the count of three checked below has to come from the
    // record.
    Table after(2);
    const QString freshPool = poolText(after.game);
    QVERIFY(after.game.resume(*read.record));
    const Game& g = after.game;
    QCOMPARE(g.playerCount(), 3);
    QCOMPARE(g.phase(), GamePhase::Turn);
    QCOMPARE(g.currentPlayer(), 1);
    QCOMPARE(g.previousPlayer(), -1);
    QCOMPARE(g.rack().text, before.game.rack().text);
    QCOMPARE(g.savedRack(0), before.game.savedRack(0));
    QCOMPARE(poolText(g), poolText(before.game));
    QVERIFY(poolText(g) != freshPool);
    QCOMPARE(g.tilesLeft(), before.game.tilesLeft());
    // 100 - 7 - 2 = 91. The two tiles played came out of the seven drawn, so they don't count
    // again.
    QCOMPARE(g.tilesLeft(), 91); // seven drawn, two taken
    QCOMPARE(g.tilesPlayed(), before.game.tilesPlayed());
    QCOMPARE(g.tilesFromPool(1), before.game.tilesFromPool(1));
    // The clock waits, at a full turn, for the player's first key.
    QCOMPARE(g.clock().running, false);
    QCOMPARE(g.clock().shown, true);
    QCOMPARE(g.clock().text, "3:00");
    QVERIFY(g.auditProblems().isEmpty());
    // And the game goes on: player 1's rack comes back at the switch.
    QVERIFY(after.game.selectPlayer(0));
    QCOMPARE(after.game.rack().text, RestoredRackText(before.game.savedRack(0)));
}

void TestKeptGame::aHandOverComesBackAsTheTurnItHandedOn() {
    Table t;
    GameRecord inTurn = gameInProgress(t);
    // Selecting -1 hides the rack and starts the hand-over. The record taken now names index 2,
    // the player who is next, and not index 1, whose turn has just ended.
    QVERIFY(t.game.selectPlayer(-1));
    const GameRecord handingOver = *t.game.record();
    QCOMPARE(handingOver.player, 2);
    QCOMPARE(handingOver.racks[1], inTurn.racks[1]); // the hidden rack is nobody's
    Table after;
    QVERIFY(after.game.resume(handingOver));
    QCOMPARE(after.game.currentPlayer(), 2);
    // No resume while a hand-over runs.
    QVERIFY(t.game.phase() == GamePhase::HandOver);
    QVERIFY(!t.game.resume(inTurn));
}

// The same set-up as a Table but without firstActivation(), so no player has been shown and
// record() comes back empty.
void TestKeptGame::nothingIsKeptBeforeAPlayerIsShown() {
    QDateTime now;
    Game game{GameSeams{[&] { return now; }, [](int) { return 0; }}};
    game.reset();
    game.setPlayerCount(2);
    QVERIFY(!game.record());
}

void TestKeptGame::refusedTexts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    Table t;
    const GameRecord record = gameInProgress(t);
    const QByteArray good = KeptGameText(record, QDateTime());
    const QString noGame = "it holds no game the rules allow";

    QTest::newRow("cut short") << good.left(good.size() / 2) << "it is not a kept game";
    QTest::newRow("empty") << QByteArray() << "it is not a kept game";
    QTest::newRow("another program's JSON")
        << QByteArray(R"({"format": "other", "game": {}})") << "it is not a kept game";
    QByteArray newer = good;
    // The hash is left alone here and in the 2F4 row below, which is why that row ends as damaged
    // while the forged rows get as far as the rules.
    newer.replace("\"version\": 1", "\"version\": 2");
    QTest::newRow("another version") << newer << "it was kept by another version of the program";
    QByteArray changed = good;
    changed.replace("2F3", "2F4");
    QTest::newRow("changed by hand") << changed << "it is damaged";
    QTest::newRow("far too large")
        << QByteArray(KeptGameMaxBytes + 1, ' ') << "it is far too large for a kept game";
    QTest::newRow("a tile made up") << forged(record, [](QJsonObject& game) {
        QString pool = game.value("pool").toString();
        // Puts a tile in the first taken cell, so the pool holds one more than was left. It relies
        // on the record having taken cells, since indexOf would give -1 without one.
        pool[pool.indexOf(u'0')] = u'Z';
        game.insert("pool", pool);
    }) << noGame;
    QTest::newRow("a rack of eight") << forged(record, [](QJsonObject& game) {
        QJsonArray racks = game.value("racks").toArray();
        racks[2] = "ABCDEFGH";
        game.insert("racks", racks);
    }) << noGame;
    QTest::newRow("a digit in a rack") << forged(record, [](QJsonObject& game) {
        QJsonArray racks = game.value("racks").toArray();
        racks[2] = "A1";
        game.insert("racks", racks);
    }) << noGame;
    // Three players have the indexes 0 to 2, so 3 is the first one out of play.
    QTest::newRow("the turn of a player out of play")
        << forged(record, [](QJsonObject& game) { game.insert("player", 3); }) << noGame;
    QTest::newRow("five players") << forged(record, [](QJsonObject& game) {
        game.insert("players", 5);
    }) << noGame;
    QTest::newRow("a pool tile played twice") << forged(record, [](QJsonObject& game) {
        game.insert("played", game.value("played").toString() + "E");
    }) << noGame;
    QTest::newRow("tiles from the pool the rack does not hold")
        << forged(record,
                  [](QJsonObject& game) {
                      QJsonArray fromPool = game.value("fromPool").toArray();
                      fromPool[3] = "Q";
                      game.insert("fromPool", fromPool);
                  })
        << noGame;
    QTest::newRow("a pool short of a cell") << forged(record, [](QJsonObject& game) {
        game.insert("pool", game.value("pool").toString().left(99));
    }) << noGame;
    QTest::newRow("keys that are no text")
        << forged(record, [](QJsonObject& game) { game.insert("keys", 7); }) << noGame;
}

void TestKeptGame::refusedTexts() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const KeptGameRead read = ReadKeptGameText(text);
    QVERIFY(!read.record);
    // Compares only the beginning, so a reason may go on with further detail after the expected
    // words.
    QVERIFY2(read.problem.startsWith(problem), qPrintable(read.problem));
}

QTEST_MAIN(TestKeptGame)
#include "test_kept_game.moc"
