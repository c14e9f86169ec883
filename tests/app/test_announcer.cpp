// What the window tells a screen reader without moving the focus.

#include "app/announcer.h"
#include "test_players_window.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

using lexitile::SpokenRack;
using lexitile::TAnnouncer;
using lexitile::testing::StartedWindow;

namespace {
QString told(const StartedWindow& w) {
    return ui(w.form).announcer->lastAnnouncement();
}
} // namespace

// Each test that needs the main window builds its own StartedWindow, so no rack, taken tile or
// running clock carries over from one test to the next.
class TestAnnouncer : public QObject {
    Q_OBJECT
private slots:
    // A row pairs a rack as the box holds it, a dot for an empty slot and a space for a blank,
    // with the words spoken for it. A rack shorter than seven characters counts the rest as empty
    // slots.
    void spokenRack_data() {
        QTest::addColumn<QString>("rack");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("full") << "RETAINS"
                              << "Rack: R E T A I N S";
        QTest::newRow("dots counted") << "CAT...."
                                      << "Rack: C A T, 4 empty slots";
        QTest::newRow("short rack") << "CATE"
                                    << "Rack: C A T E, 3 empty slots";
        QTest::newRow("a blank among letters") << "CATE XY"
                                               << "Rack: C A T E blank X Y";
        // Both kinds of empty slot at once: six characters with one dot hold five tiles, so 7 - 5
        // = 2 slots are empty, one for the dot and one for the missing seventh character.
        QTest::newRow("blank and a slot") << " AT.IN"
                                          << "Rack: blank A T I N, 2 empty slots";
        QTest::newRow("six and one empty") << "ABCDEF"
                                           << "Rack: A B C D E F, 1 empty slot";
        QTest::newRow("empty") << "......."
                               << "Rack empty";
        QTest::newRow("nothing") << ""
                                 << "Rack empty";
    }
    void spokenRack() {
        QFETCH(QString, rack);
        QFETCH(QString, spoken);
        QCOMPARE(SpokenRack(rack), spoken);
    }

    // A notification that shows anew for every notice, the same notice twice too.
    void announcementIsANotificationThatShows() {
        QWidget window;
        auto* announcer = new TAnnouncer(&window);
        window.show();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(announcer);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Notification);
        QVERIFY(!face->state().focusable);
        int shown = 0;
        struct Counter : QObject {
            int* shown;
            explicit Counter(int* s) : shown(s) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Show)
                    ++*shown;
                return false;
            }
        } counter(&shown);
        // Installed only after window.show(), so that the showing of the window itself is not
        // counted.
        announcer->installEventFilter(&counter);
        announcer->announce(QStringLiteral("Took E. Rack: C A T E"));
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Took E. Rack: C A T E"));
        announcer->announce(QStringLiteral("Took E. Rack: C A T E"));
        // Qt sends a Show event when a hidden widget is shown, not when its text changes. Two
        // notices with the same words must therefore give two events, or the repeated one would
        // pass without a new notification.
        QCOMPARE(shown, 2);
        QVERIFY(announcer->isVisible());
    }

    // What the window tells beyond the focused control, each from a fixed state.
    void poolTileTakenIsTold() {
        StartedWindow w;
        // The fake seams' seed lays the pool out the same at every run: an L at (2, 3) and a
        // blank at (0, 2).
        QCOMPARE(ui(w.form).poolGrid->cell(2, 3), QStringLiteral("L"));
        QCOMPARE(ui(w.form).poolGrid->cell(0, 2), QStringLiteral(" "));
        // Four tiles and the L make five, which leaves 7 - 5 = 2 empty slots. The cell is given as
        // column, then row, both counted from 0.
        w.setRack(QStringLiteral("CATE"));
        w.form.TileGridCellActivated(2, 3);
        QCOMPARE(told(w), QStringLiteral("Took L. Rack: C A T E L, 2 empty slots"));
        w.form.TileGridCellActivated(2, 3);
        QCOMPARE(told(w), QStringLiteral("Taken already"));
        // The full rack refuses the blank at (0, 2) and the tile stays in the pool: the same cell
        // gives it up below, once the rack has room.
        w.setRack(QStringLiteral("RETAINS"));
        w.form.TileGridCellActivated(0, 2);
        QCOMPARE(told(w), QStringLiteral("Rack full, no tile taken. Rack: R E T A I N S"));
        w.setRack(QStringLiteral("CAT"));
        w.form.TileGridCellActivated(0, 2);
        QCOMPARE(told(w), QStringLiteral("Took a blank. Rack: C A T blank, 3 empty slots"));
    }

    void ctrlDRefillsAndTellsTheRack() {
        StartedWindow w;
        w.setRack(QStringLiteral("CAT"));
        // The key goes to the help text, not the rack box, so the shortcut has to work from
        // another control and bring the focus to the rack.
        QTest::keyClick(ui(w.form).generalHelp, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(ui(w.form).rackBox->text().size(), 7);
        QVERIFY(ui(w.form).rackBox->text().startsWith(QStringLiteral("CAT")));
        QVERIFY(ui(w.form).rackBox->hasFocus());
        QVERIFY(w.clockRunning()); // as a double-click on the rack does
        // Three tiles were there, so four are drawn to make seven. Which four depends on the pool,
        // so the expected words are built from the box itself.
        QCOMPARE(told(w),
                 QStringLiteral("Drew 4 tiles. ") + SpokenRack(ui(w.form).rackBox->text()));
    }

    void ctrlTTellsTheTimeAndTheEndIsTold() {
        StartedWindow w;
        QTest::keyClick(ui(w.form).rackBox, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(told(w), QStringLiteral("The turn clock is not running"));
        // This key starts the turn. After 61 of its 180 seconds, 119 are left, told as 1:59.
        QTest::keyClick(ui(w.form).rackBox, Qt::Key_A);
        w.fake.now = w.fake.now.addSecs(61);
        w.form.Timer1Timer();
        QTest::keyClick(ui(w.form).rackBox, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(told(w), QStringLiteral("1:59 left in this turn"));
        // 61 + 120 = 181 seconds, one second past the end. At exactly 180 the clock would still
        // run and show 0:00.
        w.fake.now = w.fake.now.addSecs(120);
        w.form.Timer1Timer();
        QCOMPARE(told(w), QStringLiteral("Time is up"));
    }

    void handOverTellsTheWaitThenWhoseTurn() {
        StartedWindow w;
        w.setRack(QStringLiteral("CAT"));
        QStringList during;
        // onWait runs at the end of each wait, before the hand-over goes on, so the list holds
        // what was last told during each of the ten waits. Waits are not held here, so click()
        // returns only when the hand-over is complete.
        w.fake.onWait = [&] { during.append(told(w)); };
        ui(w.form).nextPlayerButton->click();
        QCOMPARE(during.size(), 10);
        QCOMPARE(during.constFirst(),
                 QStringLiteral("Rack hidden. Please wait 10 seconds while the turn is handed on"));
        QCOMPARE(told(w), QStringLiteral("Player 2. Rack empty"));
        ui(w.form).nextPlayerButton->click(); // and back to player 1, whose rack was kept
        QCOMPARE(told(w), QStringLiteral("Player 1. Rack: C A T, 4 empty slots"));
    }

    // A reset and a new number of players empty every rack: told with whose turn it is.
    void aNewGameIsTold() {
        StartedWindow w;
        w.setRack(QStringLiteral("CAT"));
        ui(w.form).resetButton->click();
        QCOMPARE(told(w), QStringLiteral("New game for 2 players. Player 1. Rack empty"));
        // The ids of the radio buttons count from 0, so button(2) asks for 3 players and button(0)
        // for 1, which is told in the singular.
        ui(w.form).playerCountItems->button(2)->click();
        QCOMPARE(told(w), QStringLiteral("New game for 3 players. Player 1. Rack empty"));
        ui(w.form).playerCountItems->button(0)->click();
        QCOMPARE(told(w), QStringLiteral("New game for 1 player. Player 1. Rack empty"));
    }

    // On focus the rack box is read tile by tile, after its text, which stays the rack.
    void theRackIsDescribedTileByTile_data() {
        QTest::addColumn<QString>("rack");
        QTest::addColumn<QString>("tiles");
        QTest::newRow("a blank in its place") << "RET INS"
                                              << "Rack: R E T blank I N S. ";
        QTest::newRow("a blank at the end") << "EINRAE "
                                            << "Rack: E I N R A E blank. ";
        QTest::newRow("empty") << "......."
                               << "Rack empty. ";
    }
    void theRackIsDescribedTileByTile() {
        QFETCH(QString, rack);
        QFETCH(QString, tiles);
        StartedWindow w;
        w.setRack(rack);
        QCOMPARE(ui(w.form).rackBox->text(), rack);
        const QString description = ui(w.form).rackBox->accessibleDescription();
        QVERIFY2(description.startsWith(tiles + "Your tiles: "), qPrintable(description));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(ui(w.form).rackBox);
        QCOMPARE(face->text(QAccessible::Value), rack);
    }

    void searchTellsTheWordsFoundPerKey() {
        StartedWindow w;
        w.setRack(QStringLiteral("CATE"));
        ui(w.form).keyBox->setPlainText(QStringLiteral("000\n2Q2"));
        ui(w.form).searchButton->click();
        // Keys are told in the order of their lines, and one without words is told with 0 instead
        // of being left out: 4 + 0 = 4.
        QCOMPARE(told(w), QStringLiteral("Found 4 words: 4 for 000, 0 for 2Q2"));
        QVERIFY(ui(w.form).resultBox->hasFocus());
        w.setRack(QStringLiteral("CT"));
        // The empty line between the keys is passed over, with no count told for it.
        ui(w.form).keyBox->setPlainText(QStringLiteral("1A1\n\n000"));
        ui(w.form).searchButton->click();
        QCOMPARE(told(w), QStringLiteral("Found 1 word: 1 for 1A1, 0 for 000"));
    }
};

QTEST_MAIN(TestAnnouncer)
#include "test_announcer.moc"
