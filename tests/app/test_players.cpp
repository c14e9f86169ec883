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
    QRadioButton* const buttons[] = {ui(form).playerButtons[0], ui(form).playerButtons[1],
                                     ui(form).playerButtons[2], ui(form).playerButtons[3]};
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
    ui(w.form).resultBox->setPlainText("QUIZ (22)");
    w.selectPlayerCount(players == 2 ? 3 : 2); // a change, so the group reports it
    w.selectPlayerCount(players);
    QCOMPARE(TForm1Inspector::nbrPlayers(w.form), players);
    QVERIFY(ui(w.form).playerButtons[0]->isEnabled());
    QVERIFY(ui(w.form).nextPlayerButton->isEnabled());
    for (int player = 1; player < 4; ++player)
        QCOMPARE(playerButton(w.form, player)->isEnabled(), player < players);
    for (int player = 0; player < players; ++player)
        QCOMPARE(TForm1Inspector::savedRack(w.form, player), ".......");
    QVERIFY(ui(w.form).resultBox->toPlainText().isEmpty());
}

void TestPlayers::changingTheCountWhileTheClockRuns() {
    StartedWindow w;
    w.setRack("");
    QTest::mouseDClick(ui(w.form).rackBox, Qt::LeftButton); // seven tiles, the clock starts
    const QDateTime end = TForm1Inspector::turnEnd(w.form);
    ui(w.form).playerButtons[1]->click();
    w.setRack("XYZ");
    w.fake.now = w.fake.now.addSecs(5);
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_W); // running again for player 2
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
    QCOMPARE(ui(w.form).rackBox->text(), ".......");
    QCOMPARE(w.rackGrid(), ".......");
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 0);
    // Player 1's button is checked with player 1's rack, and the clock runs on; the next
    // switch saves the rack as player 1's.
    QVERIFY(ui(w.form).playerButtons[0]->isChecked());
    QVERIFY(!ui(w.form).playerButtons[1]->isChecked());
    w.setRack("ABC");
    ui(w.form).playerButtons[2]->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "ABC" + nul(4));
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), ".......");
    // Back to player 1 with that player's rack.
    ui(w.form).playerButtons[0]->click();
    QCOMPARE(ui(w.form).rackBox->text(), "ABC");
}

void TestPlayers::switchSavesAndRestoresRacks() {
    StartedWindow w;
    w.setRack("", 0);
    for (const Qt::Key key :
         {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G})
        QTest::keyClick(ui(w.form).rackBox, key);
    QCOMPARE(ui(w.form).rackBox->text(), "ABCDEFG");
    QVERIFY(w.clockRunning());
    ui(w.form).resultBox->setPlainText("CAGED (10)");

    // To player 2, whose rack is empty: the clock stops and stays stopped.
    ui(w.form).playerButtons[1]->click();
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(TForm1Inspector::prevPlayer(w.form), 0);
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "ABCDEFG");
    QCOMPARE(ui(w.form).rackBox->text(), ".......");
    QCOMPARE(w.rackGrid(), ".......");
    QVERIFY(!w.clockRunning());
    QVERIFY(w.clockShown());
    QCOMPARE(w.clockLabel(), "3:00");
    QVERIFY(ui(w.form).resultBox->toPlainText().isEmpty());
    QVERIFY(ui(w.form).rackBox->hasFocus());

    // Back to player 1: the rack returns and a full turn starts at once.
    w.fake.now = w.fake.now.addSecs(90);
    ui(w.form).playerButtons[0]->click();
    QCOMPARE(ui(w.form).rackBox->text(), "ABCDEFG");
    QCOMPARE(w.rackGrid(), "ABCDEFG");
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), ".......");
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(TForm1Inspector::turnEnd(w.form), w.fake.now.addSecs(180));
}

void TestPlayers::shortRackKeepsItsEmptySlots() {
    StartedWindow w;
    w.setRack("AB C");
    ui(w.form).playerButtons[1]->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "AB C" + nul(3));
    w.setRack("HIJKLMN");
    ui(w.form).playerButtons[0]->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), "HIJKLMN");

    QCOMPARE(ui(w.form).rackBox->text(), "AB C");
    QCOMPARE(w.rackGrid(), "AB C" + nul(3));
    QVERIFY(w.clockRunning());

    // An emptied rack comes back empty, as seven empty slots in the grid.
    w.setRack("");
    ui(w.form).playerButtons[1]->click();
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), nul(7));
    ui(w.form).playerButtons[0]->click();
    QCOMPARE(ui(w.form).rackBox->text(), "");
    QCOMPARE(w.rackGrid(), nul(7));
}

void TestPlayers::clickingTheCheckedButtonDoesNothing() {
    StartedWindow w;
    w.setRack("");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_K);
    ui(w.form).resultBox->setPlainText("KA (6)");
    w.tickAfter(10000);
    ui(w.form).playerButtons[0]->click();
    QVERIFY(ui(w.form).playerButtons[0]->isChecked());
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "2:50");
    QCOMPARE(ui(w.form).resultBox->toPlainText(), "KA (6)");
    QCOMPARE(TForm1Inspector::prevPlayer(w.form), -1);
}

// What the screen shows in the first second of the wait: the box and the hidden rack must
// have been painted before the program blocks, not only set.
void TestPlayers::handOverBoxIsOnScreenDuringTheWait() {
    StartedWindow w;
    w.setRack("", 0);
    QTest::keyClicks(ui(w.form).rackBox, "abc");
    QTest::qWait(50); // the rack's tiles reach the screen
    const auto onScreen = [&w](QWidget* control) {
        const QPoint at = control->mapTo(&w.form, QPoint(0, 0));
        return w.form.screen()
            ->grabWindow(w.form.winId(), at.x(), at.y(), control->width(), control->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage tilesBefore = onScreen(ui(w.form).rackGrid);
    QImage boxShown, gridShown, boxDrawn, gridDrawn;
    w.fake.onWait = [&] {
        if (!boxShown.isNull())
            return;
        boxShown = onScreen(ui(w.form).waitBox);
        gridShown = onScreen(ui(w.form).rackGrid);
        boxDrawn = ui(w.form).waitBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
        gridDrawn = ui(w.form).rackGrid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    ui(w.form).nextPlayerButton->click();
    w.fake.onWait = nullptr;
    QVERIFY(!boxShown.isNull());
    QCOMPARE(boxShown, boxDrawn);
    QCOMPARE(gridShown, gridDrawn);
    QVERIFY(gridShown != tilesBefore);
    // The hidden rack is seven plain white cells.
    for (int col = 0; col < 7; ++col)
        QCOMPARE(gridShown.pixelColor(ui(w.form).rackGrid->cellRect(col, 0).center()),
                 QColor(255, 255, 255));
}

void TestPlayers::handOverHidesTheRackAndPassesTheTurn() {
    StartedWindow w;
    // Player 2 has a rack waiting.
    ui(w.form).playerButtons[1]->click();
    w.setRack("HIJKLMN");
    ui(w.form).playerButtons[0]->click();
    w.setRack("", 0);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
        QTest::keyClick(ui(w.form).rackBox, key);
    w.tickAfter(50000);
    QCOMPARE(w.clockLabel(), "2:10");
    ui(w.form).resultBox->setPlainText("CAB (7)");

    QList<HandOverView> views;
    w.fake.onWait = [&] {
        views.append({ui(w.form).rackBox->text(), w.rackGrid(),
                      ui(w.form).waitBox->isVisibleTo(&w.form), w.clockRunning(), w.clockLabel(),
                      ui(w.form).waitBar->value()});
    };
    const QDateTime handedAt = w.fake.now;
    ui(w.form).nextPlayerButton->click();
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
    QCOMPARE(ui(w.form).waitBar->value(), 0);
    QVERIFY(!ui(w.form).waitBox->isVisibleTo(&w.form));
    QVERIFY(ui(w.form).resultBox->toPlainText().isEmpty());

    // Player 2's own rack is shown and their turn starts at once.
    QVERIFY(ui(w.form).playerButtons[1]->isChecked());
    QVERIFY(!ui(w.form).nextPlayerButton->isChecked());
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "ABC" + nul(4));
    QCOMPARE(TForm1Inspector::savedRack(w.form, 1), "HIJKLMN");
    QCOMPARE(ui(w.form).rackBox->text(), "HIJKLMN");
    QCOMPARE(w.rackGrid(), "HIJKLMN");
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(TForm1Inspector::turnEnd(w.form), handedAt.addSecs(10 + 180));

    // And back to player 1 with the next hand-over.
    ui(w.form).nextPlayerButton->click();
    QVERIFY(ui(w.form).playerButtons[0]->isChecked());
    QCOMPARE(ui(w.form).rackBox->text(), "ABC");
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
        QCOMPARE(ui(w.form).rackBox->text(), ".......");
        QVERIFY(!w.clockRunning());
        w.setRack(racks.at(turn));
        ui(w.form).nextPlayerButton->click();
    }
    // Second round: the turn has come back to player 1, and every rack is as it was left.
    for (int turn = 0; turn < players; ++turn) {
        QCOMPARE(TForm1Inspector::curPlayer(w.form), turn);
        QVERIFY(playerButton(w.form, turn)->isChecked());
        QCOMPARE(ui(w.form).rackBox->text(), racks.at(turn));
        QVERIFY(w.clockRunning());
        ui(w.form).nextPlayerButton->click();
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
    ui(w.form).playerButtons[1]->click();
    w.setRack("HIJ");
    ui(w.form).playerButtons[0]->click();
    w.setRack("CAT");
    const QString poolBefore = w.poolLayout();

    w.fake.holdWaits = true;
    ui(w.form).nextPlayerButton->click();
    QCOMPARE(w.fake.heldWaits.size(), std::size_t(1));
    QCOMPARE(TForm1Inspector::curPlayer(w.form), -1);
    QVERIFY(ui(w.form).waitBox->isVisibleTo(&w.form));
    QVERIFY(ui(w.form).waitBox->isEnabled());
    QVERIFY(ui(w.form).waitBar->isEnabled());
    const QList<QWidget*> held{
        ui(w.form).rackBox,          ui(w.form).poolGrid,         ui(w.form).searchButton,
        ui(w.form).resetButton,      ui(w.form).resultBox,        ui(w.form).keyBox,
        ui(w.form).playerButtons[0], ui(w.form).playerButtons[1], ui(w.form).nextPlayerButton,
        ui(w.form).playerCountBox,   ui(w.form).linkLine};
    for (QWidget* control : held)
        QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));

    // A second click on "Select next player", keys in the rack and a pool click, mid-wait.
    QTest::mouseClick(ui(w.form).nextPlayerButton, Qt::LeftButton);
    QTest::mouseDClick(ui(w.form).nextPlayerButton, Qt::LeftButton);
    QTest::keyClicks(ui(w.form).rackBox, "xyz");
    w.clickPoolCell(0, 0);
    w.endHeldWaitsUntilDone();

    QCOMPARE(w.fake.waits, QList<int>(10, 1000));
    QVERIFY(ui(w.form).playerButtons[1]->isChecked());
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(ui(w.form).rackBox->text(), "HIJ");
    QCOMPARE(w.poolLayout(), poolBefore);
    QCOMPARE(TForm1Inspector::savedRack(w.form, 0), "CAT" + nul(4));
    // Every control takes input again, but those the player count leaves off.
    QVERIFY(ui(w.form).rackBox->isEnabled());
    QVERIFY(ui(w.form).rackBox->hasFocus());
    QVERIFY(ui(w.form).poolGrid->isEnabled());
    QVERIFY(ui(w.form).playerButtons[2]->isEnabled());
    QVERIFY(!ui(w.form).playerButtons[3]->isEnabled());
    QVERIFY(ui(w.form).playerCountBox->isEnabled());
}

QTEST_MAIN(TestPlayers)
#include "test_players.moc"
