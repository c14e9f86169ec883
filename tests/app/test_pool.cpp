// The face-down tile pool in the window: painting that never shows a letter, taking a tile
// by clicking its square, and refilling the rack at random by double-clicking the rack box.

#include "test_players_window.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>

#include <map>

using namespace lexitile;
using namespace lexitile::testing;

namespace {

// Letters with their counts, as a comparable value.
std::map<QChar, int> letterCounts(const QString& letters) {
    // The tally drops the order, so a rack filled in drawing order can be compared with cells
    // listed in position order: "BAB" and "ABB" both give A once and B twice. A blank counts under
    // the space character.
    std::map<QChar, int> counts;
    for (const QChar c : letters)
        ++counts[c];
    return counts;
}

// The letters that left the pool between two layouts, in position order.
QString takenBetween(const QString& before, const QString& after) {
    // Both layouts must come from poolLayout() of the same window, so that index i means the same
    // cell in each. A taken cell reads "0" and so differs from its old letter, and the old letter
    // is what gets collected.
    QString taken;
    for (int i = 0; i < before.size(); ++i)
        if (before.at(i) != after.at(i))
            taken += before.at(i);
    return taken;
}

// Refills with an empty rack until the pool holds no more than the given number of tiles.
void drainPool(StartedWindow& w, int keep) {
    // A refill of an empty rack takes seven, so the loop stops while another refill would go below
    // keep. It can end up to six above it: from 100, keep 0 stops at 2, keep 2 also at 2, and keep
    // 50 at 51.
    while (TForm1Inspector::tilesLeft(w.form) - 7 >= keep) {
        w.setRack("");
        TForm1Inspector::drawTiles(w.form);
    }
}

} // namespace

// Each test builds its own StartedWindow, so no pool or rack carries over between them. Qt Test
// pairs a slot with its rows by name, clicks() with clicks_data(), so the two must be renamed
// together.
class TestPool : public QObject {
    Q_OBJECT
private slots:
    void tilesArePaintedFaceDown();
    void poolLeaksNoLetters();
    void clicks_data();
    void clicks();
    void clickOnATakenCellTakesNothing();
    void clicksLowerTheCountOneByOne();
    void refillByDoubleClick_data();
    void refillByDoubleClick();
    void refillFromAnEmptyPool();
    void lastTileIsFoundWhereverItLies();
    void resetLaysOutAFullPoolAgain();
};

// Takes one tile, then compares the picture of each remaining cell with that of cell (0, 0). As
// the cells hold different letters, a pixel that depended on the letter would make two pictures
// differ.
void TestPool::tilesArePaintedFaceDown() {
    StartedWindow w;
    TStringGrid& grid = *ui(w.form).poolGrid;
    // An empty rack leaves room for the clicked tile; with seven characters in the box the click
    // would take nothing and cell (4, 6) would stay black.
    w.setRack("");
    w.clickPoolCell(4, 6);
    const QImage image = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background(255, 255, 255); // the grid's own white, not the panel's brown

    // Every tile is the same black square inset by two pixels, blanks and letters alike.
    const QImage first = image.copy(grid.cellRect(0, 0));
    for (int col = 0; col < 10; ++col)
        for (int row = 0; row < 10; ++row) {
            if (col == 4 && row == 6)
                continue;
            QCOMPARE(image.copy(grid.cellRect(col, row)), first);
        }
    // The width serves for both axes, so the cells are taken to be square. At 20 pixels, 0 and 1
    // are margin, 2 to 17 black, 18 and 19 margin again; the checks sit on both sides of each
    // edge.
    const int size = first.width();
    QCOMPARE(first.pixelColor(1, 1), background);
    QCOMPARE(first.pixelColor(size - 2, size - 2), background);
    QCOMPARE(first.pixelColor(2, 2), QColor(Qt::black));
    QCOMPARE(first.pixelColor(size - 3, size - 3), QColor(Qt::black));
    QCOMPARE(first.pixelColor(size / 2, size / 2), QColor(Qt::black));

    // A taken cell is the plain background.
    const QImage taken = image.copy(grid.cellRect(4, 6));
    QCOMPARE(taken.pixelColor(size / 2, size / 2), background);
    // Pixel (3, 3) lies inside the black square of a tile, so this also rules out a remnant near
    // the corner.
    QCOMPARE(taken.pixelColor(3, 3), background);
}

void TestPool::poolLeaksNoLetters() {
    StartedWindow w;
    TStringGrid& grid = *ui(w.form).poolGrid;
    QVERIFY(grid.toolTip().isEmpty());
    QVERIFY(grid.whatsThis().isEmpty());
    QVERIFY(grid.statusTip().isEmpty());

    // Assistive technology hears where a cell stands and "tile" or "taken", never the letter.
    QAccessibleInterface* pool = QAccessible::queryAccessibleInterface(&grid);
    // QVERIFY leaves the test when it fails, so the pointer is not used below if it is null.
    QVERIFY(pool);
    // Refuses a capital standing alone as a word: "tile Q" fails, while "Row 1, column 2, tile"
    // passes because its R is part of a longer word.
    const auto noLetter = [](const QString& text) {
        return text.isEmpty() || text == "tile" || text == "taken" ||
               !text.contains(QRegularExpression("\\b[A-Z]\\b"));
    };
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
        QVERIFY(noLetter(pool->text(kind)));
        for (int i = 0; i < pool->childCount(); ++i) {
            QAccessibleInterface* cell = pool->child(i);
            QVERIFY(cell);
            const QString said = cell->text(kind);
            static const QRegularExpression cellName(
                "^Row ([1-9]|10), column ([1-9]|10), (tile|taken)$");
            // A cell may speak only through its name, which must match the whole pattern; its
            // description, value and help have to be empty.
            QVERIFY2(kind != QAccessible::Name ? said.isEmpty() : cellName.match(said).hasMatch(),
                     qPrintable(said));
        }
    }

    // Nothing to select or copy.
    QClipboard* clipboard = QApplication::clipboard();
    // A known text goes in first, so that a copy made by the keys below would show as a change.
    clipboard->setText("untouched");
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), "untouched");
}

void TestPool::clicks_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("takes");
    QTest::newRow("short rack takes the tile") << "AB" << int(Qt::LeftButton) << true;
    QTest::newRow("empty rack") << "" << int(Qt::LeftButton) << true;
    QTest::newRow("right button takes too") << "AB" << int(Qt::RightButton) << true;
    // A click counts characters, not tiles, so seven dots leave no room. A refill treats the same
    // dots as empty slots.
    QTest::newRow("seven dots: full") << "......." << int(Qt::LeftButton) << false;
    QTest::newRow("seven letters: full") << "ABCDEFG" << int(Qt::LeftButton) << false;
}

void TestPool::clicks() {
    QFETCH(QString, rack);
    QFETCH(int, button);
    QFETCH(bool, takes);

    StartedWindow w;
    w.setRack(rack);
    // Read before the click, because a taken cell holds "0" afterwards and its letter could no
    // longer be learned there.
    const QString tile = ui(w.form).poolGrid->cell(7, 2);
    w.clickPoolCell(7, 2, Qt::MouseButton(button));

    if (takes) {
        QCOMPARE(ui(w.form).rackBox->text(), rack + tile);
        QCOMPARE(ui(w.form).poolGrid->cell(7, 2), "0");
        QCOMPARE(TForm1Inspector::tilesLeft(w.form), 99);
        // The rack grid shows "0" in slots past the end of the text: rack "AB" with a tile Q gives
        // "ABQ0000".
        QCOMPARE(w.rackGrid(), (rack + tile + "0000000").left(7));
    } else {
        QCOMPARE(ui(w.form).rackBox->text(), rack);
        QCOMPARE(ui(w.form).poolGrid->cell(7, 2), tile);
        QCOMPARE(TForm1Inspector::tilesLeft(w.form), 100);
        QCOMPARE(w.rackGrid(), rack);
    }
    // The form's counter and the cells are separate records of the pool, so both are checked for
    // the same number.
    QCOMPARE(w.poolTiles(), TForm1Inspector::tilesLeft(w.form));
    QVERIFY(w.fake.boxes.isEmpty());
    // Taking a tile is no key in the rack: the clock is not started.
    QVERIFY(!w.clockRunning());
}

void TestPool::clickOnATakenCellTakesNothing() {
    StartedWindow w;
    w.setRack("");
    w.clickPoolCell(0, 0);
    const QString afterFirst = ui(w.form).rackBox->text();
    QCOMPARE(afterFirst.size(), 1);
    // The cell now holds "0", and the rack still has six places free, so only the empty cell can
    // be what stops this click.
    w.clickPoolCell(0, 0);
    QCOMPARE(ui(w.form).rackBox->text(), afterFirst);
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 99);

    // The grid lines between cells and the corner beyond the last cell hold no tile.
    const QRect first = ui(w.form).poolGrid->cellRect(1, 1);
    QTest::mouseClick(ui(w.form).poolGrid, Qt::LeftButton, {},
                      QPoint(first.left() - 1, first.center().y()));
    QTest::mouseClick(ui(w.form).poolGrid, Qt::LeftButton, {},
                      QPoint(first.center().x(), first.top() - 1));
    QTest::mouseClick(ui(w.form).poolGrid, Qt::LeftButton, {},
                      QPoint(ui(w.form).poolGrid->width() - 1, ui(w.form).poolGrid->height() - 1));
    QCOMPARE(ui(w.form).rackBox->text(), afterFirst);
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 99);
    QCOMPARE(w.poolTiles(), 99);
}

// Five clicks fit into the seven places of the rack. Tiles are appended in the order of the
// clicks, so the rack is compared as it stands, while the emptied cells, listed by position, are
// compared by counts.
void TestPool::clicksLowerTheCountOneByOne() {
    StartedWindow w;
    w.setRack("");
    const QString before = w.poolLayout();
    QString expected;
    const int cells[][2] = {{9, 9}, {0, 5}, {3, 3}, {5, 0}, {2, 8}};
    for (const auto& cell : cells) {
        expected += ui(w.form).poolGrid->cell(cell[0], cell[1]);
        w.clickPoolCell(cell[0], cell[1]);
        QCOMPARE(w.poolTiles(), TForm1Inspector::tilesLeft(w.form));
    }
    QCOMPARE(ui(w.form).rackBox->text(), expected);
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 95);
    QCOMPARE(letterCounts(takenBetween(before, w.poolLayout())), letterCounts(expected));

    // A refill afterwards finds a tile at each of its draws.
    w.setRack("");
    TForm1Inspector::drawTiles(w.form);
    QCOMPARE(ui(w.form).rackBox->text().size(), 7);
    // Five clicks and one refill of seven: 100 - 5 - 7 = 88.
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 88);
    QCOMPARE(w.poolTiles(), 88);
}

void TestPool::refillByDoubleClick_data() {
    QTest::addColumn<QString>("rack");
    // What must remain at the front of the rack once its dots are dropped; the drawn tiles follow
    // it. "AB.E" keeps "ABE" and draws four, leaving 96 in the pool.
    QTest::addColumn<QString>("kept");
    QTest::newRow("seven dots") << "......."
                                << "";
    QTest::newRow("A B dot E") << "AB.E"
                               << "ABE";
    QTest::newRow("a blank is kept") << "A Z"
                                     << "A Z";
    QTest::newRow("seven tiles") << "QUIZZES"
                                 << "QUIZZES";
}

void TestPool::refillByDoubleClick() {
    QFETCH(QString, rack);
    QFETCH(QString, kept);

    StartedWindow w;
    w.setRack(rack);
    // Taken before the double-click, since the drawn tiles are random and can be known only by
    // comparing the cells before and after.
    const QString before = w.poolLayout();
    QTest::mouseDClick(ui(w.form).rackBox, Qt::LeftButton);

    const QString after = ui(w.form).rackBox->text();
    const qsizetype drawn = qMax<qsizetype>(0, 7 - kept.size());
    QCOMPARE(after.size(), kept.size() + drawn);
    QVERIFY(after.startsWith(kept));
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 100 - int(drawn));
    QCOMPARE(w.poolTiles(), TForm1Inspector::tilesLeft(w.form));
    // The tiles drawn are exactly those whose cells went to "0".
    QCOMPARE(letterCounts(takenBetween(before, w.poolLayout())),
             letterCounts(after.mid(kept.size())));
    QCOMPARE(w.rackGrid(), after.left(7));
    QVERIFY(ui(w.form).rackBox->hasFocus());
    // Unlike a click on the pool, a double-click on the rack box starts the clock.
    QVERIFY(w.clockRunning());
}

void TestPool::refillFromAnEmptyPool() {
    StartedWindow w;
    // Leaves two tiles, so the next draw has seven free slots but can fill only two and must stop
    // at zero.
    drainPool(w, 0);
    w.setRack("");
    TForm1Inspector::drawTiles(w.form); // takes the last tiles
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 0);
    QCOMPARE(w.poolTiles(), 0);

    w.setRack("Q.U");
    QTest::mouseDClick(ui(w.form).rackBox, Qt::LeftButton);
    // The dot goes even though no tile can replace it, and the player gets no message about the
    // empty pool.
    QCOMPARE(ui(w.form).rackBox->text(), "QU");
    QCOMPARE(w.rackGrid(), "QU00000");
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 0);
    QVERIFY(w.fake.boxes.isEmpty());
}

void TestPool::lastTileIsFoundWhereverItLies() {
    StartedWindow w;
    drainPool(w, 2); // 100 - 14 x 7 = 2 tiles left
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 2);
    // Take the first of the two by a click, leaving the one that lies further on.
    const QString layout = w.poolLayout();
    // Matches a letter or a blank but not the "0" of a taken cell.
    const qsizetype first = layout.indexOf(QRegularExpression("[A-Z ]"));
    const qsizetype last = layout.lastIndexOf(QRegularExpression("[A-Z ]"));
    QVERIFY(first >= 0 && last > first);
    w.setRack("");
    // The layout runs column by column, ten rows each, so index 37 is column 3, row 7.
    w.clickPoolCell(int(first / 10), int(first % 10));
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 1);

    const QString lastTile = layout.mid(last, 1);
    // Replaces the tile just clicked with a single dot, so that the rack afterwards holds the last
    // tile and nothing else.
    w.setRack(".");
    TForm1Inspector::drawTiles(w.form);
    QCOMPARE(ui(w.form).rackBox->text(), lastTile);
    QCOMPARE(ui(w.form).poolGrid->cell(int(last / 10), int(last % 10)), "0");
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 0);
    QCOMPARE(w.poolTiles(), 0);
}

void TestPool::resetLaysOutAFullPoolAgain() {
    StartedWindow w;
    // Seven refills leave 51 tiles, so the reset has 49 emptied cells to lay out and paint again.
    drainPool(w, 50);
    ui(w.form).resetButton->click();
    QCOMPARE(TForm1Inspector::tilesLeft(w.form), 100);
    QCOMPARE(w.poolTiles(), 100);
    const QImage image =
        ui(w.form).poolGrid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage first = image.copy(ui(w.form).poolGrid->cellRect(0, 0));
    for (int col = 0; col < 10; ++col)
        for (int row = 0; row < 10; ++row)
            QCOMPARE(image.copy(ui(w.form).poolGrid->cellRect(col, row)), first);
    // Equal pictures alone would also pass if the whole grid were blank; the black centre shows
    // that they are tiles.
    QCOMPARE(first.pixelColor(first.width() / 2, first.height() / 2), QColor(Qt::black));
}

QTEST_MAIN(TestPool)
#include "test_pool.moc"
