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

// The accessible name is read through the interface a screen reader uses, so a walk also proves
// that each stop is named. "(none)" stands in when no widget has the focus or it has no such
// interface, and a comparison then fails with readable text.
QString focusName() {
    QWidget* focused = QApplication::focusWidget();
    QAccessibleInterface* face = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
}

// The names the focus passes through, pressing the key count times from where it is.
QStringList walkFocus(Qt::Key key, Qt::KeyboardModifiers modifiers, int count) {
    // The starting widget is not in the list, only where each press leads. Some widget must have
    // the focus at the start.
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // The focused widget is looked up anew for each press, so the key goes where the last one
        // led.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        names.append(focusName());
    }
    return names;
}

// RGB32 has no alpha, so every pixel reads as opaque and can equal a QColor built from three
// numbers.
QImage shot(QWidget* control) {
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Only exact matches count; a pixel blended with its neighbour is left out.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

const QColor FocusBlue(0, 102, 204);

} // namespace

// Each test builds its own StartedWindow, so no rack, focus or player count carries over from one
// to the next.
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
    // The walk starts at the last stop, so the first Tab must wrap round to the player count and
    // the thirteenth ends back here.
    ui(w.form).generalHelp->setFocus();
    // Column by column, top to bottom; of each set of radio buttons the checked one.
    const QStringList reading{
        "2 players",      "Player 1",        "Player help",
        "Rack",           "Search key help", "Search keys",
        "Tile pool",      "Reset the board", "Search for words",
        "Search results", "Results help",    "Lexitile Search - open the user guide",
        "General help"};
    QCOMPARE(walkFocus(Qt::Key_Tab, Qt::NoModifier, 13), reading);
    QStringList backwards = reading;
    // Reversed, the list begins with "General help", where the backward walk already stands. It is
    // moved to the end, as the thirteenth press returns there.
    std::reverse(backwards.begin(), backwards.end());
    backwards.removeFirst();
    backwards.append("General help");
    QCOMPARE(walkFocus(Qt::Key_Backtab, Qt::ShiftModifier, 13), backwards);

    // Where the checked button stands last of its set, Tab still comes to it.
    w.selectPlayerCount(4);
    ui(w.form).playerButtons[3]->setChecked(true);
    ui(w.form).generalHelp->setFocus();
    QCOMPARE(walkFocus(Qt::Key_Tab, Qt::NoModifier, 2), (QStringList{"4 players", "Player 4"}));
}

void TestKeyboard::arrowsMoveAmongRadiosWithoutChecking() {
    StartedWindow w;
    QTest::keyClicks(ui(w.form).rackBox, "abc");
    ui(w.form).playerButtons[0]->setFocus(Qt::TabFocusReason);
    // Checking a player's button passes the turn and swaps the racks, so an arrow that also
    // checked would take player 1's rack off view.
    QTest::keyClick(ui(w.form).playerButtons[0], Qt::Key_Down);
    QCOMPARE(focusName(), "Player 2");
    QVERIFY(ui(w.form).playerButtons[0]->isChecked());
    QCOMPARE(ui(w.form).rackBox->text(), "ABC"); // player 1's rack stays on view
    // Player 3 is out of play: the focus stays.
    QTest::keyClick(ui(w.form).playerButtons[1], Qt::Key_Down);
    QCOMPARE(focusName(), "Player 2");
    QTest::keyClick(ui(w.form).playerButtons[1], Qt::Key_Space);
    QVERIFY(ui(w.form).playerButtons[1]->isChecked());
    // Players are counted from 0 here: 1 is player 2.
    QCOMPARE(TForm1Inspector::curPlayer(w.form), 1);
    QCOMPARE(ui(w.form).rackBox->text(), ".......");
    QVERIFY(ui(w.form).rackBox->hasFocus());

    // The button ids run one below the player count: button(1) is "2 players" and button(2) is "3
    // players".
    ui(w.form).playerCountItems->button(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui(w.form).playerCountItems->button(1), Qt::Key_Right);
    QCOMPARE(focusName(), "3 players");
    QCOMPARE(TForm1Inspector::nbrPlayers(w.form), 2);
    QTest::keyClick(ui(w.form).playerCountItems->button(2), Qt::Key_Space);
    QCOMPARE(TForm1Inspector::nbrPlayers(w.form), 3);
    QVERIFY(ui(w.form).playerButtons[2]->isEnabled());
}

void TestKeyboard::tabTypesNoTabCharacter() {
    StartedWindow w;
    for (QPlainTextEdit* box : {ui(w.form).generalHelp, ui(w.form).playerHelp, ui(w.form).keyHelp,
                                ui(w.form).keyBox, ui(w.form).resultBox, ui(w.form).resultsHelp}) {
        const QString before = box->toPlainText();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), before);
        // A box that merely swallowed the key would also keep its text, so the focus must have
        // moved on as well.
        QVERIFY(!box->hasFocus());
    }
}

void TestKeyboard::focusedTextBoxesAndPoolCellAreFramed() {
    StartedWindow w;
    for (QWidget* control :
         {static_cast<QWidget*>(ui(w.form).generalHelp), static_cast<QWidget*>(ui(w.form).keyBox),
          static_cast<QWidget*>(ui(w.form).resultBox)}) {
        // With the focus parked elsewhere the control must show none of the blue, so that what is
        // counted later can only come from the focus.
        ui(w.form).resetButton->setFocus();
        QCOMPARE(pixelsOf(shot(control), FocusBlue), 0);
        // The bound tells two pixels from one: at 100 by 50 it is 300, while a one-pixel frame has
        // 296 and a two-pixel frame 584.
        control->setFocus(Qt::TabFocusReason);
        // Two pixels all round the text area.
        QVERIFY2(pixelsOf(shot(control), FocusBlue) > 2 * (control->width() + control->height()),
                 qPrintable(control->accessibleName()));
    }
    ui(w.form).poolGrid->setFocus(Qt::TabFocusReason);
    const QImage pool = shot(ui(w.form).poolGrid);
    const QRect first = ui(w.form).poolGrid->cellRect(0, 0);
    // The frame covers the grid line left of the cell and the cell's own first pixel; two pixels
    // further in, the tile's black shows again.
    QCOMPARE(pool.pixelColor(first.left() - 1, first.center().y()), FocusBlue);
    QCOMPARE(pool.pixelColor(first.left(), first.center().y()), FocusBlue);
    QCOMPARE(pool.pixelColor(first.left() + 2, first.center().y()), QColor(Qt::black));
    // The neighbour's far grid line keeps its grey, so the frame does not spread past the current
    // cell.
    const QRect second = ui(w.form).poolGrid->cellRect(1, 0);
    QCOMPARE(pool.pixelColor(second.right() + 1, second.center().y()), QColor(192, 192, 192));
}

void TestKeyboard::firstLetterOnAnEmptyRackReplacesTheDots() {
    StartedWindow w; // activated: player 1's empty rack has the focus
    QVERIFY(ui(w.form).rackBox->hasFocus());
    QCOMPARE(ui(w.form).rackBox->selectedText(), ".......");
    // The first letter replaces the selected dots and the others follow at the caret, in capitals.
    QTest::keyClicks(ui(w.form).rackBox, "cat");
    QCOMPARE(ui(w.form).rackBox->text(), "CAT");
    QCOMPARE(w.rackGrid(), "CAT0000");
    QVERIFY(w.fake.boxes.isEmpty());
}

void TestKeyboard::rackWithTilesGetsTheCaretAtItsEnd() {
    StartedWindow w;
    QTest::keyClicks(ui(w.form).rackBox, "abc");
    ui(w.form).playerButtons[1]->setChecked(true);
    QCOMPARE(ui(w.form).rackBox->selectedText(), "......."); // player 2 holds no tile
    ui(w.form).playerButtons[0]->setChecked(true);
    QCOMPARE(ui(w.form).rackBox->text(), "ABC");
    QVERIFY(!ui(w.form).rackBox->hasSelectedText());
    QCOMPARE(ui(w.form).rackBox->cursorPosition(), 3);
    // Had the tiles been selected, this key would have left "D" alone in the rack.
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_D);
    QCOMPARE(ui(w.form).rackBox->text(), "ABCD");
}

void TestKeyboard::tabbingIntoTheRackNeverSelectsTiles() {
    StartedWindow w;
    // The gap counts as a character, so the caret belongs at 4, not at 3, the number of tiles.
    w.setRack("AB C", 0);
    ui(w.form).playerHelp->setFocus();
    QTest::keyClick(ui(w.form).playerHelp, Qt::Key_Tab);
    QVERIFY(ui(w.form).rackBox->hasFocus());
    QVERIFY(!ui(w.form).rackBox->hasSelectedText());
    QCOMPARE(ui(w.form).rackBox->cursorPosition(), 4);
    // Without a tile, the dots are selected: the first letter typed replaces them.
    w.form.ResetBtnClick();
    // The focus leaves and comes back by keys, since a line edit entered by Tab normally selects
    // all its text.
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(ui(w.form).playerHelp, Qt::Key_Tab);
    QCOMPARE(ui(w.form).rackBox->selectedText(), ".......");
}

void TestKeyboard::poolIsTakenByKeys() {
    StartedWindow w;
    w.setRack("");
    ui(w.form).poolGrid->setFocus(Qt::TabFocusReason);
    // The letter is read before the key press, as a taken cell reads "0".
    const QString first = ui(w.form).poolGrid->cell(0, 0);
    QTest::keyClick(ui(w.form).poolGrid, Qt::Key_Space);
    QCOMPARE(ui(w.form).rackBox->text(), first);
    QCOMPARE(ui(w.form).poolGrid->cell(0, 0), "0");

    // The arrows move the current cell and stop at the edges.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up})
        QTest::keyClick(ui(w.form).poolGrid, key);
    // From (0, 0) the keys lead to (1, 0), (2, 0), (2, 1) and (2, 0); the last Up has no row above
    // and changes nothing.
    QCOMPARE(ui(w.form).poolGrid->currentCell(), (GridCell{2, 0}));
    const QString third = ui(w.form).poolGrid->cell(2, 0);
    QTest::keyClick(ui(w.form).poolGrid, Qt::Key_Return);
    QCOMPARE(ui(w.form).rackBox->text(), first + third);
    // Two of the 100 tiles are gone.
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 98);

    // A taken cell gives nothing again.
    QTest::keyClick(ui(w.form).poolGrid, Qt::Key_Return);
    QCOMPARE(ui(w.form).rackBox->text(), first + third);
    QCOMPARE(w.rackGrid(), (first + third + "00000"));
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
