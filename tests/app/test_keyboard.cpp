// The window under the keyboard alone: where Tab takes the focus and how the focus shows,
// what the rack box holds ready when the program hands it the focus, and the tile pool
// taken by keys.

#include "test_players_window.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace lexitile;
using namespace lexitile::testing;

namespace {

// The accessible name is what a screen reader announces, so the tests compare spoken names, not
// pointers. With no focused widget, or one without an accessible interface, the result is "(none)"
// and the comparison fails readably.
QString focusName() {
    QWidget* focused = QApplication::focusWidget();
    QAccessibleInterface* face = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
}

// The names the focus passes through, pressing the key count times from where it is.
QStringList walkFocus(Qt::Key key, Qt::KeyboardModifiers modifiers, int count) {
    // The focused widget is looked up anew for each press, since the last press may have moved the
    // focus. The starting widget's own name is not in the list.
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        names.append(focusName());
    }
    return names;
}

// RGB32 has no alpha channel, so colours read from the picture compare exactly with opaque ones.
QImage shot(QWidget* control) {
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Only exact matches count; a blended or antialiased shade of the colour adds nothing.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

const QColor FocusBlue(0, 102, 204);

} // namespace

// Each test builds its own StartedWindow, so no focus, rack or pool carries over from one to the
// next.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void tabWalksTheWindowInReadingOrder();
    void arrowsMoveAmongRadiosWithoutChecking();
    void tabTypesNoTabCharacter();
    void focusedTextBoxesAndPoolCellAreFramed();
    void firstLetterOnAnEmptyRackReplacesTheDots();
    void rackWithTilesGetsTheCaretAtItsEnd();
    void tabbingIntoTheRackNeverSelectsTiles();
    void poolIsTakenByKeys();
};

void TestKeyboard::tabWalksTheWindowInReadingOrder() {
    StartedWindow w;
    w.form.Memo1->setFocus();
    // Column by column, top to bottom; of each set of radio buttons the checked one.
    const QStringList reading{
        "2 players",      "Player 1",        "Player help",
        "Rack",           "Search key help", "Search keys",
        "Tile pool",      "Reset the board", "Search for words",
        "Search results", "Results help",    "Lexitile Search - open the user guide",
        "General help"};
    // The thirteen stops form a closed ring: Tab from Memo1 comes to "2 players", and the
    // thirteenth press ends on "General help".
    QCOMPARE(walkFocus(Qt::Key_Tab, Qt::NoModifier, 13), reading);
    // The backward walk starts where the forward one ended, on "General help". That name therefore
    // moves from the head of the reversed list to its tail, as the stop reached when the ring
    // closes.
    QStringList backwards = reading;
    std::reverse(backwards.begin(), backwards.end());
    backwards.removeFirst();
    backwards.append("General help");
    QCOMPARE(walkFocus(Qt::Key_Backtab, Qt::ShiftModifier, 13), backwards);

    // Where the checked button stands last of its set, Tab still comes to it.
    w.selectPlayerCount(4);
    // The count of four has to come first, because it enables player 4's button, and a disabled
    // button takes no focus. Memo1 then gets the focus again, so that the walk starts from a known
    // place.
    w.form.Player4Btn->setChecked(true);
    w.form.Memo1->setFocus();
    QCOMPARE(walkFocus(Qt::Key_Tab, Qt::NoModifier, 2), (QStringList{"4 players", "Player 4"}));
}

void TestKeyboard::arrowsMoveAmongRadiosWithoutChecking() {
    StartedWindow w;
    QTest::keyClicks(w.form.MyLetters, "abc");
    w.form.Player1Btn->setFocus(Qt::TabFocusReason);
    // Checking a player's button swaps the rack in the box, so an arrow that also checked would
    // put player 1's tiles away on the way past.
    QTest::keyClick(w.form.Player1Btn, Qt::Key_Down);
    QCOMPARE(focusName(), "Player 2");
    QVERIFY(w.form.Player1Btn->isChecked());
    QCOMPARE(w.form.MyLetters->text(), "ABC"); // player 1's rack stays on view
    // Player 3 is out of play: the focus stays.
    QTest::keyClick(w.form.Player2btn, Qt::Key_Down);
    QCOMPARE(focusName(), "Player 2");
    // Space does check the focused button: player 2's untouched rack of seven dots comes up and
    // the rack box takes the focus. Players count from 0 inside the form, so 1 is player 2.
    QTest::keyClick(w.form.Player2btn, Qt::Key_Space);
    QVERIFY(w.form.Player2btn->isChecked());
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(w.form.MyLetters->text(), ".......");
    QVERIFY(w.form.MyLetters->hasFocus());

    // Button ids are the player count less one: button(1) is "2 players" and button(2) is "3
    // players". The arrow leaves the count at 2 until Space is pressed.
    w.form.NbrPlayersItems->button(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.form.NbrPlayersItems->button(1), Qt::Key_Right);
    QCOMPARE(focusName(), "3 players");
    QCOMPARE(TForm1Inspector::nbrPlayers(w.form), 2);
    QTest::keyClick(w.form.NbrPlayersItems->button(2), Qt::Key_Space);
    QCOMPARE(TForm1Inspector::nbrPlayers(w.form), 3);
    QVERIFY(w.form.Player3Btn->isEnabled());
}

void TestKeyboard::tabTypesNoTabCharacter() {
    StartedWindow w;
    for (QPlainTextEdit* box :
         {w.form.Memo1, w.form.Memo5, w.form.Memo4, w.form.Memo3, w.form.Memo2, w.form.Memo6}) {
        // An editable QPlainTextEdit inserts a tab character unless told that Tab changes the
        // focus. Unchanged text alone would also pass if the key were swallowed, so the box must
        // lose the focus as well.
        const QString before = box->toPlainText();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), before);
        QVERIFY(!box->hasFocus());
    }
}

void TestKeyboard::focusedTextBoxesAndPoolCellAreFramed() {
    StartedWindow w;
    for (QWidget* control :
         {static_cast<QWidget*>(w.form.Memo1), static_cast<QWidget*>(w.form.Memo3),
          static_cast<QWidget*>(w.form.Memo2)}) {
        // Parking the focus on a button gives a picture without any of the blue, so whatever is
        // counted afterwards comes from the focus.
        w.form.ResetBtn->setFocus();
        QCOMPARE(pixelsOf(shot(control), FocusBlue), 0);
        control->setFocus(Qt::TabFocusReason);
        // Two pixels all round the text area.
        QVERIFY2(pixelsOf(shot(control), FocusBlue) > 2 * (control->width() + control->height()),
                 qPrintable(control->accessibleName()));
    }
    w.form.TileGrid->setFocus(Qt::TabFocusReason);
    const QImage pool = shot(w.form.TileGrid);
    const QRect first = w.form.TileGrid->cellRect(0, 0);
    // The frame covers the line outside the cell as well as the cell's first pixel. At left + 2
    // the black tile begins, so the frame must end before it.
    QCOMPARE(pool.pixelColor(first.left() - 1, first.center().y()), FocusBlue);
    QCOMPARE(pool.pixelColor(first.left(), first.center().y()), FocusBlue);
    QCOMPARE(pool.pixelColor(first.left() + 2, first.center().y()), QColor(Qt::black));
    const QRect second = w.form.TileGrid->cellRect(1, 0);
    // right() is the last pixel inside the cell, so right() + 1 is the line beyond it. It stays
    // grey because only the current cell is framed.
    QCOMPARE(pool.pixelColor(second.right() + 1, second.center().y()), QColor(192, 192, 192));
}

void TestKeyboard::firstLetterOnAnEmptyRackReplacesTheDots() {
    StartedWindow w; // activated: player 1's empty rack has the focus
    QVERIFY(w.form.MyLetters->hasFocus());
    // The selection is what makes the first letter replace all the dots; with a bare caret the
    // letter would be inserted beside them.
    QCOMPARE(w.form.MyLetters->selectedText(), ".......");
    QTest::keyClicks(w.form.MyLetters, "cat");
    QCOMPARE(w.form.MyLetters->text(), "CAT");
    // The grid has seven slots and shows "0" for those past the end of the text.
    QCOMPARE(w.rackGrid(), "CAT0000");
    QVERIFY(w.fake.boxes.isEmpty());
}

void TestKeyboard::rackWithTilesGetsTheCaretAtItsEnd() {
    StartedWindow w;
    QTest::keyClicks(w.form.MyLetters, "abc");
    w.form.Player2btn->setChecked(true);
    QCOMPARE(w.form.MyLetters->selectedText(), "......."); // player 2 holds no tile
    w.form.Player1Btn->setChecked(true);
    QCOMPARE(w.form.MyLetters->text(), "ABC");
    // A selection here would let the next key wipe out the tiles, so a rack holding tiles gets
    // only a caret, placed after the last one.
    QVERIFY(!w.form.MyLetters->hasSelectedText());
    QCOMPARE(w.form.MyLetters->cursorPosition(), 3);
    QTest::keyClick(w.form.MyLetters, Qt::Key_D);
    QCOMPARE(w.form.MyLetters->text(), "ABCD");
}

void TestKeyboard::tabbingIntoTheRackNeverSelectsTiles() {
    StartedWindow w;
    // The caret starts at 0, so finding it at 4 later shows that the arrival of the focus moved
    // it. QLineEdit by itself selects its whole text when Tab brings the focus, which would put
    // these tiles at risk.
    w.setRack("AB.C", 0);
    w.form.Memo5->setFocus();
    QTest::keyClick(w.form.Memo5, Qt::Key_Tab);
    QVERIFY(w.form.MyLetters->hasFocus());
    QVERIFY(!w.form.MyLetters->hasSelectedText());
    QCOMPARE(w.form.MyLetters->cursorPosition(), 4);
    w.setRack("...");
    // The text was changed while the box had the focus, so the focus goes back to Memo5 and
    // returns to make a new arrival. A rack of dots alone is selected, even one shorter than
    // seven.
    QTest::keyClick(w.form.MyLetters, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(w.form.Memo5, Qt::Key_Tab);
    QCOMPARE(w.form.MyLetters->selectedText(), "...");
}

void TestKeyboard::poolIsTakenByKeys() {
    StartedWindow w;
    // The starting rack of seven dots counts as full, so it is emptied to make room for a tile.
    w.setRack("");
    w.form.TileGrid->setFocus(Qt::TabFocusReason);
    // The letter is read beforehand because taking the tile overwrites the cell with "0".
    const QString first = w.form.TileGrid->cell(0, 0);
    QTest::keyClick(w.form.TileGrid, Qt::Key_Space);
    QCOMPARE(w.form.MyLetters->text(), first);
    QCOMPARE(w.form.TileGrid->cell(0, 0), "0");

    // The arrows move the current cell and stop at the edges.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up})
        QTest::keyClick(w.form.TileGrid, key);
    // GridCell holds column, then row. Two steps right reach (2, 0), down goes to (2, 1), up
    // returns to (2, 0), and the last up meets the top edge and changes nothing.
    QCOMPARE(w.form.TileGrid->currentCell(), (GridCell{2, 0}));
    const QString third = w.form.TileGrid->cell(2, 0);
    QTest::keyClick(w.form.TileGrid, Qt::Key_Return);
    QCOMPARE(w.form.MyLetters->text(), first + third);
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 98);

    // A taken cell gives nothing again.
    QTest::keyClick(w.form.TileGrid, Qt::Key_Return);
    QCOMPARE(w.form.MyLetters->text(), first + third);
    QCOMPARE(w.rackGrid(), (first + third + "00000"));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included below it; without
// that the program does not link.
QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
