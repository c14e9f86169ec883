// Players taking turns in the window: the player count, switching racks by the player
// buttons, the ten-second hand-over, and how each switch stops and restarts the clock.

#include "test_players_window.h"

#include <QImage>
#include <QScreen>

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace lexitile;
using namespace lexitile::testing;

namespace {

QRadioButton* playerButton(TForm1& form, int player) {
    QRadioButton* const buttons[] = {form.Player1Btn, form.Player2btn, form.Player3Btn,
                                     form.Player4Btn};
    return buttons[player];
}

// What the window shows during each pause of a hand-over.
struct HandOverView {
    QString rack;
    QString grid;
    bool waitBoxShown = false;
    bool clockRunning = true;
    QString label;
    int progress = -1;
};

} // namespace

class TestPlayers : public QObject {
    Q_OBJECT
private slots:
    void playerCount_data();
    void playerCount();
    void changingTheCountWhileTheClockRuns();
    void switchSavesAndRestoresRacks();
    void shortRackKeepsItsEmptySlots();
    void clickingTheCheckedButtonDoesNothing();
    void handOverBoxIsOnScreenDuringTheWait();
    void handOverHidesTheRackAndPassesTheTurn();
    void handOverRoundTheTable_data();
    void handOverRoundTheTable();
    void inputDuringTheWaitReachesNothing();
};

void TestPlayers::playerCount_data() {
    QTest::addColumn<int>("players");
    for (int players = 1; players <= 4; ++players)
        QTest::addRow("%d players", players) << players;
}

void TestPlayers::playerCount() {
    QFETCH(int, players);
    StartedWindow w;
    w.form.Memo2->setPlainText("QUIZ (22)");
    w.selectPlayerCount(players == 2 ? 3 : 2); // a change, so the group reports it
    w.selectPlayerCount(players);
    QCOMPARE(TForm1Inspector::nbrPlayers(w.form), players);
    QVERIFY(w.form.Player1Btn->isEnabled());
    QVERIFY(w.form.RadioButton5->isEnabled());
    for (int player = 1; player < 4; ++player)
        QCOMPARE(playerButton(w.form, player)->isEnabled(), player < players);
    for (int player = 0; player < players; ++player)
        QCOMPARE(TForm1Inspector::savedRack(w.form, player), ".......");
    QVERIFY(w.form.Memo2->toPlainText().isEmpty());
}

void TestPlayers::changingTheCountWhileTheClockRuns() {
    StartedWindow w;
    w.setRack("");
    QTest::mouseDClick(w.form.MyLetters, Qt::LeftButton); // seven tiles, the clock starts
    const QDateTime end = TForm1Inspector::turnEnd(w.form);
    w.form.Player2btn->click();
    w.setRack("XYZ");
    w.fake.now = w.fake.now.addSecs(5);
    QTest::keyClick(w.form.MyLetters, Qt::Key_W); // running again for player 2
    QVERIFY(w.clockRunning());
    const QDateTime running = TForm1Inspector::turnEnd(w.form);
    QVERIFY(running != end);

    w.selectPlayerCount(3);
    QVERIFY(w.clockRunning());
    QCOMPARE(TForm1Inspector::turnEnd(w.form), running);
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), ".......");
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), ".......");
    QCOMPARE(TForm1Inspector::savedRack(w.form, 2), ".......");
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 100);
    QCOMPARE(w.poolTiles(), 100);
    QCOMPARE(w.form.MyLetters->text(), ".......");
    QCOMPARE(w.rackGrid(), ".......");
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 0);
    // Player 1's button is checked with player 1's rack, and the clock runs on; the next
    // switch saves the rack as player 1's.
    QVERIFY(w.form.Player1Btn->isChecked());
    QVERIFY(!w.form.Player2btn->isChecked());
    w.setRack("ABC");
    w.form.Player3Btn->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "ABC" + nul(4));
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), ".......");
    // Back to player 1 with that player's rack.
    w.form.Player1Btn->click();
    QCOMPARE(w.form.MyLetters->text(), "ABC");
}

void TestPlayers::switchSavesAndRestoresRacks() {
    StartedWindow w;
    w.setRack("", 0);
    for (const Qt::Key key :
         {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G})
        QTest::keyClick(w.form.MyLetters, key);
    QCOMPARE(w.form.MyLetters->text(), "ABCDEFG");
    QVERIFY(w.clockRunning());
    w.form.Memo2->setPlainText("CAGED (10)");

    // To player 2, whose rack is empty: the clock stops and stays stopped.
    w.form.Player2btn->click();
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(TForm1Inspector::prevPlayer(w.form), 0);
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "ABCDEFG");
    QCOMPARE(w.form.MyLetters->text(), ".......");
    QCOMPARE(w.rackGrid(), ".......");
    QVERIFY(!w.clockRunning());
    QVERIFY(w.clockShown());
    QCOMPARE(w.clockLabel(), "3:00");
    QVERIFY(w.form.Memo2->toPlainText().isEmpty());
    QVERIFY(w.form.MyLetters->hasFocus());

    // Back to player 1: the rack returns and a full turn starts at once.
    w.fake.now = w.fake.now.addSecs(90);
    w.form.Player1Btn->click();
    QCOMPARE(w.form.MyLetters->text(), "ABCDEFG");
    QCOMPARE(w.rackGrid(), "ABCDEFG");
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), ".......");
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(TForm1Inspector::turnEnd(w.form), w.fake.now.addSecs(180));
}

void TestPlayers::shortRackKeepsItsEmptySlots() {
    StartedWindow w;
    w.setRack("AB C");
    w.form.Player2btn->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "AB C" + nul(3));
    // A rack of nine characters is saved as its first seven.
    w.setRack("HIJKLMNOP");
    w.form.Player1Btn->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), "HIJKLMN");

    QCOMPARE(w.form.MyLetters->text(), "AB C");
    QCOMPARE(w.rackGrid(), "AB C" + nul(3));
    QVERIFY(w.clockRunning());

    // An emptied rack comes back empty, as seven empty slots in the grid.
    w.setRack("");
    w.form.Player2btn->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), nul(7));
    w.form.Player1Btn->click();
    QCOMPARE(w.form.MyLetters->text(), "");
    QCOMPARE(w.rackGrid(), nul(7));
}

void TestPlayers::clickingTheCheckedButtonDoesNothing() {
    StartedWindow w;
    w.setRack("");
    QTest::keyClick(w.form.MyLetters, Qt::Key_K);
    w.form.Memo2->setPlainText("KA (6)");
    w.tickAfter(10000);
    w.form.Player1Btn->click();
    QVERIFY(w.form.Player1Btn->isChecked());
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "2:50");
    QCOMPARE(w.form.Memo2->toPlainText(), "KA (6)");
    QCOMPARE(TForm1Inspector::prevPlayer(w.form), -1);
}

// What the screen shows in the first second of the wait: the box and the hidden rack must
// have been painted before the program blocks, not only set.
void TestPlayers::handOverBoxIsOnScreenDuringTheWait() {
    StartedWindow w;
    w.setRack("", 0);
    QTest::keyClicks(w.form.MyLetters, "abc");
    QTest::qWait(50); // the rack's tiles reach the screen
    const auto onScreen = [&w](QWidget* control) {
        const QPoint at = control->mapTo(&w.form, QPoint(0, 0));
        return w.form.screen()
            ->grabWindow(w.form.winId(), at.x(), at.y(), control->width(), control->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage tilesBefore = onScreen(w.form.MyGrid);
    QImage boxShown, gridShown, boxDrawn, gridDrawn;
    w.fake.onWait = [&] {
        if (!boxShown.isNull())
            return;
        boxShown = onScreen(w.form.WaitBox);
        gridShown = onScreen(w.form.MyGrid);
        boxDrawn = w.form.WaitBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
        gridDrawn = w.form.MyGrid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    w.form.RadioButton5->click();
    w.fake.onWait = nullptr;
    QVERIFY(!boxShown.isNull());
    QCOMPARE(boxShown, boxDrawn);
    QCOMPARE(gridShown, gridDrawn);
    QVERIFY(gridShown != tilesBefore);
    // The hidden rack is seven plain white cells.
    for (int col = 0; col < 7; ++col)
        QCOMPARE(gridShown.pixelColor(w.form.MyGrid->cellRect(col, 0).center()),
                 QColor(255, 255, 255));
}

void TestPlayers::handOverHidesTheRackAndPassesTheTurn() {
    StartedWindow w;
    // Player 2 has a rack waiting.
    w.form.Player2btn->click();
    w.setRack("HIJKLMN");
    w.form.Player1Btn->click();
    w.setRack("", 0);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
        QTest::keyClick(w.form.MyLetters, key);
    w.tickAfter(50000);
    QCOMPARE(w.clockLabel(), "2:10");
    w.form.Memo2->setPlainText("CAB (7)");

    QList<HandOverView> views;
    w.fake.onWait = [&] {
        views.append({w.form.MyLetters->text(), w.rackGrid(), w.form.WaitBox->isVisibleTo(&w.form),
                      w.clockRunning(), w.clockLabel(), w.form.ProgressBar1->value()});
    };
    const QDateTime handedAt = w.fake.now;
    w.form.RadioButton5->click();
    w.fake.onWait = nullptr;

    QCOMPARE(w.fake.waits, QList<int>(10, 1000));
    QCOMPARE(views.size(), 10);
    for (int i = 0; i < views.size(); ++i) {
        const HandOverView& view = views.at(i);
        QCOMPARE(view.rack, ".......");
        QCOMPARE(view.grid, ".......");
        QVERIFY(view.waitBoxShown);
        QVERIFY(!view.clockRunning);
        QCOMPARE(view.label, "2:10"); // the time at which the clock stopped
        // The bar is not set back before the first pause, then counts 9, 8, ...
        QCOMPARE(view.progress, i == 0 ? 10 : 10 - i);
    }
    QCOMPARE(w.form.ProgressBar1->value(), 0);
    QVERIFY(!w.form.WaitBox->isVisibleTo(&w.form));
    QVERIFY(w.form.Memo2->toPlainText().isEmpty());

    // Player 2's own rack is shown and their turn starts at once.
    QVERIFY(w.form.Player2btn->isChecked());
    QVERIFY(!w.form.RadioButton5->isChecked());
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "ABC" + nul(4));
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), "HIJKLMN");
    QCOMPARE(w.form.MyLetters->text(), "HIJKLMN");
    QCOMPARE(w.rackGrid(), "HIJKLMN");
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(TForm1Inspector::turnEnd(w.form), handedAt.addSecs(10 + 180));

    // And back to player 1 with the next hand-over.
    w.form.RadioButton5->click();
    QVERIFY(w.form.Player1Btn->isChecked());
    QCOMPARE(w.form.MyLetters->text(), "ABC");
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), "HIJKLMN");
    QCOMPARE(w.fake.waits.size(), 20);
}

void TestPlayers::handOverRoundTheTable_data() {
    QTest::addColumn<int>("players");
    QTest::newRow("one player") << 1;
    QTest::newRow("two players") << 2;
    QTest::newRow("three players") << 3;
    QTest::newRow("four players") << 4;
}

void TestPlayers::handOverRoundTheTable() {
    QFETCH(int, players);
    StartedWindow w;
    if (players != 2)
        w.selectPlayerCount(players);
    const QStringList racks{"ABC", "DE", "FGHIJKL", "M N"};

    // First round: each player finds an empty rack, puts tiles in and hands over.
    for (int turn = 0; turn < players; ++turn) {
        QCOMPARE(TForm1Inspector::curPlayer(w.form), turn);
        QVERIFY(playerButton(w.form, turn)->isChecked());
        QCOMPARE(w.form.MyLetters->text(), ".......");
        QVERIFY(!w.clockRunning());
        w.setRack(racks.at(turn));
        w.form.RadioButton5->click();
    }
    // Second round: the turn has come back to player 1, and every rack is as it was left.
    for (int turn = 0; turn < players; ++turn) {
        QCOMPARE(TForm1Inspector::curPlayer(w.form), turn);
        QVERIFY(playerButton(w.form, turn)->isChecked());
        QCOMPARE(w.form.MyLetters->text(), racks.at(turn));
        QVERIFY(w.clockRunning());
        w.form.RadioButton5->click();
    }
    for (int player = 0; player < players; ++player)
        QCOMPARE(TForm1Inspector::savedRack(w.form, player), (racks.at(player) + nul(7)).left(7));
    QCOMPARE(w.fake.waits.size(), 2 * players * 10);
}

// The wait does not block: while it runs, the window takes no input at all, so nothing a
// player does then reaches the next player's turn, and a second click cannot start a
// second hand-over.
void TestPlayers::inputDuringTheWaitReachesNothing() {
    StartedWindow w;
    w.selectPlayerCount(3);
    w.form.Player2btn->click();
    w.setRack("HIJ");
    w.form.Player1Btn->click();
    w.setRack("CAT");
    const QString poolBefore = w.poolLayout();

    w.fake.holdWaits = true;
    w.form.RadioButton5->click();
    QCOMPARE(w.fake.heldWaits.size(), std::size_t(1));
    QCOMPARE(TForm1Inspector::curPlayer(w.form), -1);
    QVERIFY(w.form.WaitBox->isVisibleTo(&w.form));
    QVERIFY(w.form.WaitBox->isEnabled());
    QVERIFY(w.form.ProgressBar1->isEnabled());
    const QList<QWidget*> held{w.form.MyLetters,     w.form.TileGrid,   w.form.SearchBtn,
                               w.form.ResetBtn,      w.form.Memo2,      w.form.Memo3,
                               w.form.Player1Btn,    w.form.Player2btn, w.form.RadioButton5,
                               w.form.NbrPlayersGrp, w.form.StaticText1};
    for (QWidget* control : held)
        QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));

    // A second click on "Select next player", keys in the rack and a pool click, mid-wait.
    QTest::mouseClick(w.form.RadioButton5, Qt::LeftButton);
    QTest::mouseDClick(w.form.RadioButton5, Qt::LeftButton);
    QTest::keyClicks(w.form.MyLetters, "xyz");
    w.clickPoolCell(0, 0);
    w.endHeldWaitsUntilDone();

    QCOMPARE(w.fake.waits, QList<int>(10, 1000));
    QVERIFY(w.form.Player2btn->isChecked());
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(w.form.MyLetters->text(), "HIJ");
    QCOMPARE(w.poolLayout(), poolBefore);
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "CAT" + nul(4));
    // Every control takes input again, but those the player count leaves off.
    QVERIFY(w.form.MyLetters->isEnabled());
    QVERIFY(w.form.MyLetters->hasFocus());
    QVERIFY(w.form.TileGrid->isEnabled());
    QVERIFY(w.form.Player3Btn->isEnabled());
    QVERIFY(!w.form.Player4Btn->isEnabled());
    QVERIFY(w.form.NbrPlayersGrp->isEnabled());
}

QTEST_MAIN(TestPlayers)
#include "test_players.moc"
