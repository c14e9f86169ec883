// Thousands of seeded random clicks, key presses, double-clicks and player switches across
// every control, with every box answered at random and the hand-over's waits instant; the
// game's invariants are checked after each event.

#include "app/form1.h"
#include "fake_seams.h"
#include "form1_inspector.h"
#include "game/letters.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <random>

using lexitile::TForm1;
using lexitile::TForm1Inspector;
using lexitile::testing::FakeSeams;

namespace {

// The word list comes from the test data folder and not from the game's default list, so what
// searches find does not depend on what is installed.
QString soakWordList() {
    return lexitile::testing::testDataFile(QStringLiteral("soak_words.txt"));
}

// A radio button stretched across its group reacts only on its indicator and its caption:
// aim at the indicator.
QPoint indicatorOf(QAbstractButton* button) {
    // initFrom copies the button's own rectangle and state into the option, so the centre comes
    // out in the button's coordinates, which is what mouseClick expects as a position.
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()
        ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
        .center();
}

// Counts tiles from the cells as drawn, not from the game's own number, so that comparing the two
// catches a grid that has fallen behind the game.
int poolTiles(const TForm1& form) {
    int count = 0;
    for (int col = 0; col < 10; ++col)
        for (int row = 0; row < 10; ++row) {
            const QString cell = ui(form).poolGrid->cell(col, row);
            // The isEmpty test must come first, since at(0) may not be called on an empty string.
            // The result is a bool and adds 0 or 1.
            count += !cell.isEmpty() && lexitile::IsTileChar(cell.at(0));
        }
    return count;
}

// Letters, a blank, characters that are no letter, and editing, cursor and modifier keys, so that
// both changes to the rack and keys that type nothing are covered.
const int RackKeys[] = {Qt::Key_A,       Qt::Key_E,         Qt::Key_Q,      Qt::Key_S,
                        Qt::Key_T,       Qt::Key_Z,         Qt::Key_Space,  Qt::Key_1,
                        Qt::Key_Period,  Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                        Qt::Key_Right,   Qt::Key_Home,      Qt::Key_End,    Qt::Key_Shift,
                        Qt::Key_Control, Qt::Key_Return};

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    // The seeds are fixed, so a failing row can be run again by name and goes through the same
    // draws.
    void randomEventsKeepTheGameConsistent_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 2") << 2u;
        QTest::newRow("seed 3") << 3u;
    }

    void randomEventsKeepTheGameConsistent() {
        QFETCH(unsigned, seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1, both included, so n must be at least 1. All draws share one generator:
        // adding or removing a call anywhere shifts each later event of the same seed.
        auto below = [&random](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(random);
        };

        FakeSeams fake;
        // Seed and answerer are set before the form is built, so they already hold for whatever
        // its constructor does. The answers draw from the same generator as the events, so a box
        // that appears also moves the sequence on.
        fake.seed = seed;
        fake.answerer = [&] { return below(2) == 0; };
        TForm1 form(soakWordList());
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QList<QWidget*> memos{ui(form).generalHelp, ui(form).resultBox,  ui(form).keyBox,
                              ui(form).keyHelp,     ui(form).playerHelp, ui(form).resultsHelp};
        QList<QRadioButton*> players{ui(form).playerButtons[0], ui(form).playerButtons[1],
                                     ui(form).playerButtons[2], ui(form).playerButtons[3],
                                     ui(form).nextPlayerButton};
        int tilesBefore = TForm1Inspector::tilesLeft(form);
        constexpr int events = 2500;
        for (int event = 0; event < events; ++event) {
            // Set by the two events that may fill the pool again; the tile check below allows a
            // rise for these alone.
            bool resets = false;
            QString what;
            // Twelve equal chances: 0 to 10 have their own case and 11 falls to the default. A
            // case that ends in continue uses up an event number but changes nothing, and so skips
            // the checks too.
            switch (below(12)) {
            case 0: { // a key released in the rack
                const int key = RackKeys[below(std::size(RackKeys))];
                what = QStringLiteral("rack key %1").arg(key);
                QTest::keyClick(ui(form).rackBox, static_cast<Qt::Key>(key));
                break;
            }
            case 1:
                what = QStringLiteral("rack double-click");
                QTest::mouseDClick(ui(form).rackBox, Qt::LeftButton);
                break;
            case 2: { // anywhere on the pool, grid lines and edges included
                // Two pixels beyond each side are drawn as well: for a width of 200, x runs from
                // -2 to 201 while the grid covers 0 to 199.
                const QPoint at(below(ui(form).poolGrid->width() + 4) - 2,
                                below(ui(form).poolGrid->height() + 4) - 2);
                what = QStringLiteral("pool click at %1,%2").arg(at.x()).arg(at.y());
                QTest::mouseClick(ui(form).poolGrid, Qt::LeftButton, {}, at);
                break;
            }
            case 3: {
                QRadioButton* button = players.at(below(int(players.size())));
                what = QStringLiteral("player button %1").arg(button->text());
                QTest::mouseClick(button, Qt::LeftButton, {}, indicatorOf(button));
                break;
            }
            case 4: {
                if (below(8) != 0)
                    continue; // the player count resets the game: now and then only
                // The group's ids must be 0 to 3, as button() returns null for an unknown id and
                // the next line uses the result at once.
                QAbstractButton* item = ui(form).playerCountItems->button(below(4));
                what = QStringLiteral("players %1").arg(item->text());
                // Must be read before the click, which checks the item. Clicking the count already
                // chosen is not taken as a reset, so the pool may not grow then.
                resets = !item->isChecked();
                QTest::mouseClick(item, Qt::LeftButton, {}, indicatorOf(item));
                break;
            }
            case 5:
                // One draw in ten goes through, about 2500 / 12 / 10 = 21 resets a run. More would
                // keep the pool near full and seldom test a game that is running out of tiles.
                if (below(10) != 0)
                    continue;
                what = QStringLiteral("reset");
                resets = true;
                QTest::mouseClick(ui(form).resetButton, Qt::LeftButton);
                break;
            case 6:
                what = QStringLiteral("search");
                QTest::mouseClick(ui(form).searchButton, Qt::LeftButton);
                break;
            case 7: { // a click somewhere in the result list
                // Clicks go to the viewport, since that is the child widget which receives the
                // mouse events of a scrolling text box.
                auto* results = static_cast<QPlainTextEdit*>(ui(form).resultBox);
                const QPoint at(below(results->viewport()->width()),
                                below(results->viewport()->height()));
                what = QStringLiteral("result click at %1,%2").arg(at.x()).arg(at.y());
                QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            case 8: { // typing into any memo
                QWidget* memo = memos.at(below(int(memos.size())));
                // The string has eight characters, so below(8) picks exactly one: 0 gives "a", 5
                // gives the line break, which is sent as the Return key.
                const QString typed = QStringLiteral("aZ0 9\n.f").mid(below(8), 1);
                what = QStringLiteral("typing into %1").arg(memo->accessibleName());
                if (typed == QStringLiteral("\n"))
                    QTest::keyClick(memo, Qt::Key_Return);
                else
                    QTest::keyClicks(memo, typed);
                break;
            }
            case 9: // time passes, the clock ticks
                // Moves the fake time by 0 to 89 seconds, then calls the tick handler directly. It
                // is called only while the timer is active, as a stopped timer would not call it
                // either.
                fake.now = fake.now.addSecs(below(90));
                what = QStringLiteral("tick");
                if (ui(form).clockTimer->isActive())
                    form.Timer1Timer();
                break;
            case 10: { // the key box gets a fresh set of keys now and then
                static const QStringList keySets{QStringLiteral("2F3\n0T7\n000"),
                                                 QStringLiteral("9Z9"),
                                                 QStringLiteral("1A1\n\n  000 "),
                                                 QStringLiteral("2f3\n0E0"), QStringLiteral("")};
                what = QStringLiteral("keys");
                // Replaces the whole text in one step, with no key events, unlike the typing case
                // above.
                ui(form).keyBox->setProperty("plainText", keySets.at(below(int(keySets.size()))));
                break;
            }
            default: { // a rack typed or pasted in one go
                // Full and short racks, blanks, dots between letters, scarce letters that the pool
                // soon lacks, and an empty text.
                static const QStringList racks{QStringLiteral("RETAI  "), QStringLiteral("CAT"),
                                               QStringLiteral("QZXJKVW"), QStringLiteral("A.B C"),
                                               QStringLiteral("")};
                what = QStringLiteral("rack text");
                TForm1Inspector::editRack(form, racks.at(below(int(racks.size()))), -1);
                break;
            }
            }

            // Names the event number and the action, so that with the seed a failure can be traced
            // to one step.
            const QString context = QStringLiteral("event %1 (%2)").arg(event).arg(what);
            const int tilesLeft = TForm1Inspector::tilesLeft(form);
            QVERIFY2(tilesLeft == poolTiles(form), qPrintable(context));
            // Tiles only leave the pool, except that a reset brings it to exactly 100. From 86, 79
            // passes and 93 fails; 100 passes only when resets is set.
            QVERIFY2(tilesLeft <= tilesBefore || (resets && tilesLeft == 100), qPrintable(context));
            tilesBefore = tilesLeft;
            const int nbrPlayers = TForm1Inspector::nbrPlayers(form);
            QVERIFY2(nbrPlayers >= 1 && nbrPlayers <= 4, qPrintable(context));
            const int curPlayer = TForm1Inspector::curPlayer(form);
            // The upper bound follows the number of players: with two in the game, -1, 0 and 1
            // pass and 2 fails.
            QVERIFY2(curPlayer >= -1 && curPlayer < nbrPlayers, qPrintable(context));
            // Goes through all four saved racks whatever the number of players, so those out of
            // play must keep their form too.
            for (int player = 0; player < 4; ++player) {
                const QString saved = TForm1Inspector::savedRack(form, player);
                QVERIFY2(saved.size() == 7, qPrintable(context));
                // A NUL slot is followed by NUL slots only: a saved rack is a rack and its end.
                const qsizetype end = saved.indexOf(QChar(0));
                // For "CAT" and four NULs, end is 3 and the rest must equal four NULs. With no
                // NUL, end is -1 and the seven places are all in use.
                if (end >= 0)
                    QVERIFY2(saved.mid(end) == QString(7 - end, QChar(0)), qPrintable(context));
            }
            // The hand-over's waits are instant here, so the wait box must be gone again once the
            // event has been handled.
            QVERIFY2(ui(form).waitBox->isHidden(), qPrintable(context));
            // Every tile accounted for, and the window showing the game as it stands.
            const lexitile::Game& game = TForm1Inspector::game(form);
            const QStringList problems = game.auditProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(context + ": " + problems.join("; ")));
            QVERIFY2(ui(form).rackBox->text() == game.rack().text, qPrintable(context));
            // The text box and the seven cells show the same rack separately, so both are compared
            // with the game.
            for (int col = 0; col < 7; ++col)
                QVERIFY2(ui(form).rackGrid->cell(col, 0) ==
                             game.rackCells()[static_cast<std::size_t>(col)],
                         qPrintable(context));
        }
    }
};

// Makes the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestSoak)
#include "test_soak.moc"
