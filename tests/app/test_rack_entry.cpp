// Typing into the rack box: what each released key leaves in it, the question for an eighth
// tile, and how the rack grid paints tiles, values and empty slots.

#include "test_players_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>

using namespace lexitile;
using namespace lexitile::testing;

namespace {

// The rack grid as the screen would show it.
QImage renderGrid(TStringGrid& grid) {
    return grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage cellImage(const QImage& image, const TStringGrid& grid, int col) {
    return image.copy(grid.cellRect(col, 0));
}

// Bounding box of the yellow pixels inside the cell image; empty when there are none.
QRect yellowBox(const QImage& cell) {
    QRect box;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, y);
            if (c.red() > 160 && c.green() > 160 && c.blue() < 100)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool onlyBlackAndYellow(const QImage& cell) {
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, y);
            // Anti-aliased glyph edges blend yellow into black: red and green together, no blue.
            if (c.blue() > 60 || qAbs(c.red() - c.green()) > 60)
                return false;
        }
    return true;
}

} // namespace

class TestRackEntry : public QObject {
    Q_OBJECT
private slots:
    void releasedKeys_data();
    void releasedKeys();
    void shiftIsAKeyOfItsOwn();
    void releaseWithoutItsPressChangesNothing();
    void answeringTheQuestionByKeyCostsNoTile_data();
    void answeringTheQuestionByKeyCostsNoTile();
    void heldKeyCountsEachRepeat_data();
    void heldKeyCountsEachRepeat();
    void nonLatinLetterIsTakenOut_data();
    void nonLatinLetterIsTakenOut();
    void eighthTile_data();
    void eighthTile();
    void nonTileKeyOnALongRackAsksNothing();
    void editsOtherThanKeys_data();
    void editsOtherThanKeys();
    void contextMenuEditIsJudgedOnceTheMenuIsDone();
    void onlyALeftDoubleClickRefills();
    void tilesArePaintedWithLetterAndValue();
    void valueOfTenSitsFurtherLeft();
    void blankShowsOnlyItsZero();
    void emptySlotsLookAlike();
};

void TestRackEntry::releasedKeys_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");

    const int none = int(Qt::NoModifier);
    QTest::newRow("letter at the end") << "ABC" << 3 << int(Qt::Key_D) << none << "ABCD";
    QTest::newRow("letter in the middle") << "ABC" << 1 << int(Qt::Key_X) << none << "AXBC";
    QTest::newRow("capital typed with Shift")
        << "ABC" << 3 << int(Qt::Key_D) << int(Qt::ShiftModifier) << "ABCD";
    QTest::newRow("space is a blank") << "ABC" << 3 << int(Qt::Key_Space) << none << "ABC ";
    QTest::newRow("letter into an empty rack") << "" << 0 << int(Qt::Key_J) << none << "J";
    // What a key types that is not a tile goes again.
    QTest::newRow("digit taken out") << "ABC" << 3 << int(Qt::Key_1) << none << "ABC";
    QTest::newRow("digit in the middle taken out") << "ABC" << 1 << int(Qt::Key_5) << none << "ABC";
    QTest::newRow("dot taken out") << "ABC" << 3 << int(Qt::Key_Period) << none << "ABC";
    QTest::newRow("symbol typed with Shift taken out")
        << "ABC" << 3 << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "ABC";
    // Keys that type nothing do their own editing and nothing more.
    QTest::newRow("backspace") << "ABC" << 3 << int(Qt::Key_Backspace) << none << "AB";
    QTest::newRow("delete") << "ABC" << 1 << int(Qt::Key_Delete) << none << "AC";
    QTest::newRow("left arrow") << "ABC" << 3 << int(Qt::Key_Left) << none << "ABC";
    QTest::newRow("right arrow at the end") << "ABC" << 3 << int(Qt::Key_Right) << none << "ABC";
    QTest::newRow("home") << "ABC" << 3 << int(Qt::Key_Home) << none << "ABC";
    QTest::newRow("end") << "ABC" << 1 << int(Qt::Key_End) << none << "ABC";
    QTest::newRow("return") << "ABC" << 2 << int(Qt::Key_Return) << none << "ABC";
    QTest::newRow("escape") << "ABC" << 2 << int(Qt::Key_Escape) << none << "ABC";
    QTest::newRow("F2") << "ABC" << 2 << int(Qt::Key_F2) << none << "ABC";
    QTest::newRow("caps lock") << "ABC" << 3 << int(Qt::Key_CapsLock) << none << "ABC";
    QTest::newRow("shift alone") << "ABC" << 3 << int(Qt::Key_Shift) << none << "ABC";
    QTest::newRow("control alone") << "ABC" << 2 << int(Qt::Key_Control) << none << "ABC";
    QTest::newRow("dots stay when nothing is typed")
        << "......." << 7 << int(Qt::Key_Shift) << none << ".......";
}

// Every key leaves the rack grid showing the rack box's text, and starts the clock.
void TestRackEntry::releasedKeys() {
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);

    StartedWindow w;
    w.setRack(before, caret);
    QTest::keyClick(ui(w.form).rackBox, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ui(w.form).rackBox->text(), after);
    QCOMPARE(w.rackGrid(), (after + "0000000").left(7));
    QVERIFY(w.fake.boxes.isEmpty());
    QVERIFY(w.clockRunning());
}

void TestRackEntry::shiftIsAKeyOfItsOwn() {
    // Shift pressed, d pressed and released, Shift released: as a real keyboard sends it.
    StartedWindow w;
    w.setRack("ABC");
    QTest::keyPress(ui(w.form).rackBox, Qt::Key_Shift);
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_D, Qt::ShiftModifier);
    QTest::keyRelease(ui(w.form).rackBox, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(ui(w.form).rackBox->text(), "ABCD");
    // Released in the other order, too.
    QTest::keyPress(ui(w.form).rackBox, Qt::Key_Shift);
    QTest::keyPress(ui(w.form).rackBox, Qt::Key_E, Qt::ShiftModifier);
    QTest::keyRelease(ui(w.form).rackBox, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyRelease(ui(w.form).rackBox, Qt::Key_E);
    QCOMPARE(ui(w.form).rackBox->text(), "ABCDE");
    QCOMPARE(w.rackGrid(), "ABCDE00");
}

void TestRackEntry::releaseWithoutItsPressChangesNothing() {
    // The press went to a message box or to the control the focus came from.
    StartedWindow w;
    w.setRack("ABC");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_1, Qt::Key_A})
        QTest::keyRelease(ui(w.form).rackBox, key);
    QCOMPARE(ui(w.form).rackBox->text(), "ABC");
    QVERIFY(!w.clockRunning());
}

void TestRackEntry::answeringTheQuestionByKeyCostsNoTile_data() {
    QTest::addColumn<int>("answerKey");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Return for Yes") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape for No") << int(Qt::Key_Escape) << false;
}

void TestRackEntry::answeringTheQuestionByKeyCostsNoTile() {
    QFETCH(int, answerKey);
    QFETCH(bool, yes);
    StartedWindow w;
    w.setRack("ABCDEFG");
    w.fake.answers.push_back(yes);
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_H);
    // The answer's key was pressed in the box; its release lands in the rack.
    QTest::keyRelease(ui(w.form).rackBox, Qt::Key(answerKey));
    QCOMPARE(w.fake.boxes.size(), 1);
    QCOMPARE(ui(w.form).rackBox->text(), "ABCDEFG");
    QCOMPARE(w.rackGrid(), "ABCDEFG");
}

void TestRackEntry::heldKeyCountsEachRepeat_data() {
    QTest::addColumn<bool>("releasesBetweenRepeats"); // X11 sends a release before each repeat
    QTest::newRow("repeats with releases") << true;
    QTest::newRow("repeats without releases") << false;
}

// A held key is judged like the same key pressed again and again.
void TestRackEntry::heldKeyCountsEachRepeat() {
    QFETCH(bool, releasesBetweenRepeats);
    const auto hold = [&](QWidget* target, Qt::Key key, const QString& text, int repeats) {
        QTest::sendKeyEvent(QTest::Press, target, key, text, Qt::NoModifier);
        for (int i = 0; i < repeats; ++i) {
            if (releasesBetweenRepeats) {
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, true);
                QApplication::sendEvent(target, &release);
            }
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, true);
            QApplication::sendEvent(target, &press);
        }
        QTest::sendKeyEvent(QTest::Release, target, key, text, Qt::NoModifier);
    };

    StartedWindow w;
    w.setRack("ABC");
    hold(ui(w.form).rackBox, Qt::Key_1, "1", 5);
    QCOMPARE(ui(w.form).rackBox->text(), "ABC");

    hold(ui(w.form).rackBox, Qt::Key_D, "d", 3);
    QCOMPARE(ui(w.form).rackBox->text(), "ABCDDDD");
    QVERIFY(w.fake.boxes.isEmpty());

    // On a full rack each repeat asks, and no answer leaves more than seven tiles.
    QStringList seen;
    w.fake.answerer = [&] {
        seen.append(ui(w.form).rackBox->text());
        return false;
    };
    hold(ui(w.form).rackBox, Qt::Key_E, "e", 3);
    QCOMPARE(seen, QStringList(4, "ABCDDDDE"));
    QCOMPARE(ui(w.form).rackBox->text(), "ABCDDDD");
    QCOMPARE(w.rackGrid(), "ABCDDDD");
}

void TestRackEntry::nonLatinLetterIsTakenOut_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a with diaeresis") << int(Qt::Key_Adiaeresis) << QString::fromUtf8("ä");
    // U+0141: its low byte is that of "A", yet it is no tile.
    QTest::newRow("L with stroke") << 0x0141 << QString::fromUtf8("ł");
    QTest::newRow("Cyrillic zhe") << 0x0416 << QString::fromUtf8("ж");
}

void TestRackEntry::nonLatinLetterIsTakenOut() {
    QFETCH(int, key);
    QFETCH(QString, typed);
    StartedWindow w;
    w.setRack("AB");
    // Gone as soon as the press has typed it, before the key comes up.
    QTest::sendKeyEvent(QTest::Press, ui(w.form).rackBox, Qt::Key(key), typed, Qt::NoModifier);
    QCOMPARE(ui(w.form).rackBox->text(), "AB");
    QTest::sendKeyEvent(QTest::Release, ui(w.form).rackBox, Qt::Key(key), typed, Qt::NoModifier);
    QCOMPARE(ui(w.form).rackBox->text(), "AB");
    QCOMPARE(w.rackGrid(), "AB00000");
}

void TestRackEntry::eighthTile_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("after");
    QTest::newRow("at the end, yes") << 7 << true << "Q"
                                     << "ABCDEFG";
    QTest::newRow("at the end, no") << 7 << false << "Q"
                                    << "ABCDEFG";
    QTest::newRow("at the front, yes") << 0 << true << "G"
                                       << "QABCDEF";
    QTest::newRow("at the front, no") << 0 << false << "G"
                                      << "ABCDEFG";
    QTest::newRow("in the middle, yes") << 3 << true << "G"
                                        << "ABCQDEF";
    QTest::newRow("in the middle, no") << 3 << false << "G"
                                       << "ABCDEFG";
}

void TestRackEntry::eighthTile() {
    QFETCH(int, caret);
    QFETCH(bool, yes);
    QFETCH(QString, named);
    QFETCH(QString, after);

    StartedWindow w;
    w.setRack("ABCDEFG", caret);
    w.fake.answers.push_back(yes);
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_Q);

    QCOMPARE(w.fake.boxes.size(), 1);
    const RecordedBox& box = w.fake.boxes.first();
    QVERIFY(box.question);
    QCOMPARE(box.caption, "Confirm");
    QCOMPARE(box.text, "Adding this will delete the final tile " + named + ". Proceed?");
    QCOMPARE(ui(w.form).rackBox->text(), after);
    QCOMPARE(w.rackGrid(), after);
    // Typing goes on where it was: the next letter lands after the one kept.
    if (yes && caret < 7)
        QCOMPARE(ui(w.form).rackBox->cursorPosition(), caret + 1);
}

void TestRackEntry::nonTileKeyOnALongRackAsksNothing() {
    StartedWindow w;
    w.setRack("ABCDEFG");
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_1, Qt::Key_Period, Qt::Key_Backspace})
        QTest::keyClick(ui(w.form).rackBox, key);
    QVERIFY(w.fake.boxes.isEmpty());
    QCOMPARE(ui(w.form).rackBox->text(), "ABCDEG");
}

// The edits that reach the rack without a key of their own: each comes through its own
// event, and the rule holds on what it leaves.
enum class Edit { Paste, InputMethod, Drop, UndoOfPaste };

void TestRackEntry::editsOtherThanKeys_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("brought");
    QTest::addColumn<int>("answer"); // -1: no question; 0 No; 1 Yes
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("after");
    const int none = -1;
    const QString three = "Adding this will delete the final tiles N, R and O. Proceed?";
    QTest::newRow("paste before five tiles, Yes") << int(Edit::Paste) << "LGNRO"
                                                  << "hello" << 1 << three << "HELLOLG";
    QTest::newRow("paste before five tiles, No") << int(Edit::Paste) << "LGNRO"
                                                 << "hello" << 0 << three << "LGNRO";
    QTest::newRow("paste into the empty slots") << int(Edit::Paste) << "......."
                                                << "at" << none << ""
                                                << "AT";
    QTest::newRow("paste of non-tiles keeps its tiles") << int(Edit::Paste) << "AB"
                                                        << "1x.y\tz" << none << ""
                                                        << "XYZAB";
    QTest::newRow("composed letter from a dead key goes")
        << int(Edit::InputMethod) << "ABC" << QString::fromUtf8("é") << none << ""
        << "ABC";
    QTest::newRow("input method text past seven, Yes") << int(Edit::InputMethod) << "LGNRO"
                                                       << "hello" << 1 << three << "HELLOLG";
    QTest::newRow("drop past seven, No") << int(Edit::Drop) << "LGNRO"
                                         << "hello" << 0 << three << "LGNRO";
    QTest::newRow("drop of digits") << int(Edit::Drop) << "AB"
                                    << "000" << none << ""
                                    << "AB";
    QTest::newRow("undo of a paste") << int(Edit::UndoOfPaste) << "AB"
                                     << "XY" << none << ""
                                     << "AB";
}

void TestRackEntry::editsOtherThanKeys() {
    QFETCH(int, edit);
    QFETCH(QString, before);
    QFETCH(QString, brought);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, after);

    StartedWindow w;
    w.setRack(before, 0); // every edit lands at the front
    TForm1Inspector::paintRackGrid(w.form, before);
    if (answer >= 0)
        w.fake.answers.push_back(answer == 1);
    QLineEdit* rack = ui(w.form).rackBox;
    switch (Edit(edit)) {
    case Edit::Paste:
    case Edit::UndoOfPaste:
        QApplication::clipboard()->setText(brought);
        QTest::keyClick(rack, Qt::Key_V, Qt::ControlModifier);
        if (Edit(edit) == Edit::UndoOfPaste) {
            QCOMPARE(rack->text(), brought + before);
            QTest::keyClick(rack, Qt::Key_Z, Qt::ControlModifier);
        }
        break;
    case Edit::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(brought);
        QApplication::sendEvent(rack, &commit);
        break;
    }
    case Edit::Drop: {
        QMimeData data;
        data.setText(brought);
        const QPoint front(2, rack->height() / 2);
        QDragEnterEvent enter(front, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(rack, &enter);
        QDragMoveEvent move(front, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(rack, &move);
        QDropEvent drop(front, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(rack, &drop);
        break;
    }
    }
    QCOMPARE(rack->text(), after);
    QCOMPARE(w.rackGrid(), (after + "0000000").left(7));
    if (answer < 0) {
        QVERIFY(w.fake.boxes.isEmpty());
    } else {
        QCOMPARE(w.fake.boxes.size(), 1);
        QCOMPARE(w.fake.boxes.first().text, question);
    }
}

void TestRackEntry::contextMenuEditIsJudgedOnceTheMenuIsDone() {
    // The menu's Paste runs outside the box's own events: the rule follows at once after.
    StartedWindow w;
    w.setRack("AB", 2);
    TForm1Inspector::paintRackGrid(w.form, "AB");
    QApplication::clipboard()->setText("c1d");
    QMetaObject::invokeMethod(ui(w.form).rackBox, "paste");
    QTRY_COMPARE(ui(w.form).rackBox->text(), "ABCD");
    QCOMPARE(w.rackGrid(), "ABCD000");
    QVERIFY(w.fake.boxes.isEmpty());
}

void TestRackEntry::onlyALeftDoubleClickRefills() {
    StartedWindow w;
    w.setRack("AB");
    QApplication::clipboard()->setText(QString(), QClipboard::Selection);
    // Through the window, as the platform sends a double-click: press, release, press,
    // double-click, release.
    const QPoint middle = ui(w.form).rackBox->mapTo(&w.form, ui(w.form).rackBox->rect().center());
    QTest::mouseDClick(w.form.windowHandle(), Qt::MiddleButton, {}, middle);
    QCOMPARE(w.poolTiles(), 100);
    QCOMPARE(ui(w.form).rackBox->text(), "AB");
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(w.form.windowHandle(), Qt::LeftButton, {}, middle);
    QCOMPARE(w.poolTiles(), 95);
    QCOMPARE(ui(w.form).rackBox->text().size(), 7);
}

void TestRackEntry::tilesArePaintedWithLetterAndValue() {
    StartedWindow w;
    TForm1Inspector::paintRackGrid(w.form, "AK");
    const QImage image = renderGrid(*ui(w.form).rackGrid);
    const QRect cell = ui(w.form).rackGrid->cellRect(0, 0);
    const QImage tile = cellImage(image, *ui(w.form).rackGrid, 0);
    QVERIFY(onlyBlackAndYellow(tile));
    QCOMPARE(tile.pixelColor(1, 1), QColor(Qt::black));
    QCOMPARE(tile.pixelColor(cell.width() - 2, cell.height() - 2), QColor(Qt::black));

    // The letter from (6, 8), the smaller value near the top right corner, 10 px from the
    // right edge (design pixels, scaled to the screen like the rest of the window).
    const auto px = [&w](int designPixels) { return w.form.scaled(designPixels); };
    const QRect letter =
        yellowBox(tile.copy(0, px(6), cell.width() - px(12), cell.height() - px(6)));
    QVERIFY(!letter.isEmpty());
    QVERIFY2(letter.left() >= px(6), qPrintable(QString::number(letter.left())));
    const QRect value = yellowBox(tile.copy(cell.width() - px(12), 0, px(12), px(14)));
    QVERIFY(!value.isEmpty());
    QVERIFY(value.left() + cell.width() - px(12) >= cell.width() - px(10));
    QVERIFY2(value.height() < letter.height(), "the value is written smaller than the letter");

    // Different letters paint differently; the same letter the same.
    TForm1Inspector::paintRackGrid(w.form, "AKA");
    const QImage again = renderGrid(*ui(w.form).rackGrid);
    QCOMPARE(cellImage(again, *ui(w.form).rackGrid, 0), cellImage(again, *ui(w.form).rackGrid, 2));
    QVERIFY(cellImage(again, *ui(w.form).rackGrid, 0) != cellImage(again, *ui(w.form).rackGrid, 1));
}

void TestRackEntry::valueOfTenSitsFurtherLeft() {
    StartedWindow w;
    TForm1Inspector::paintRackGrid(w.form, "QZE");
    const QImage image = renderGrid(*ui(w.form).rackGrid);
    const QRect cell = ui(w.form).rackGrid->cellRect(0, 0);
    // Between 16 and 11 px from the right edge, in the value's rows: the "1" of "10" for Q
    // and Z, nothing for E, whose single digit starts 10 px from the edge.
    const auto px = [&w](int designPixels) { return w.form.scaled(designPixels); };
    const QRect strip(cell.width() - px(16), 0, px(16) - px(10) - 1, px(8));
    QVERIFY(!yellowBox(cellImage(image, *ui(w.form).rackGrid, 0).copy(strip)).isEmpty());
    QVERIFY(!yellowBox(cellImage(image, *ui(w.form).rackGrid, 1).copy(strip)).isEmpty());
    QVERIFY(yellowBox(cellImage(image, *ui(w.form).rackGrid, 2).copy(strip)).isEmpty());
}

void TestRackEntry::blankShowsOnlyItsZero() {
    StartedWindow w;
    w.setRack("A", 1);
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_Space);
    QCOMPARE(ui(w.form).rackBox->text(), "A ");
    const QImage image = renderGrid(*ui(w.form).rackGrid);
    const QImage blank = cellImage(image, *ui(w.form).rackGrid, 1);
    const QRect cell = ui(w.form).rackGrid->cellRect(1, 0);
    QVERIFY(onlyBlackAndYellow(blank));
    // A small yellow "0" at the top right, and no letter where letters go.
    QVERIFY(!yellowBox(blank.copy(cell.width() - 12, 0, 12, 14)).isEmpty());
    QVERIFY(yellowBox(blank.copy(4, 14, cell.width() - 18, cell.height() - 16)).isEmpty());
}

void TestRackEntry::emptySlotsLookAlike() {
    StartedWindow w;
    TForm1Inspector::paintRackGrid(w.form, "." + nul() + "0" + "Z");
    const QImage image = renderGrid(*ui(w.form).rackGrid);
    const QImage dot = cellImage(image, *ui(w.form).rackGrid, 0);
    QCOMPARE(cellImage(image, *ui(w.form).rackGrid, 1), dot);
    QCOMPARE(cellImage(image, *ui(w.form).rackGrid, 2), dot);
    QCOMPARE(cellImage(image, *ui(w.form).rackGrid, 4), dot); // "0" past the end of the rack
    QVERIFY(cellImage(image, *ui(w.form).rackGrid, 3) != dot);
    // The plain background: the grid's own white inside the outline, not the panel's brown.
    const QColor background(255, 255, 255);
    QCOMPARE(dot.pixelColor(dot.width() / 2, dot.height() / 2), background);
    QCOMPARE(dot.pixelColor(1, 1), background);
    QVERIFY(yellowBox(dot).isEmpty());
}

QTEST_MAIN(TestRackEntry)
#include "test_rack_entry.moc"
