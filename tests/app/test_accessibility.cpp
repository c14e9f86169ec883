// What assistive technology reads from the window: a name for every control, the rack
// grid as its tiles, and the face-down pool as tiles and taken cells only.

#include "app/form1.h"
#include "fake_seams.h"
#include "form1_inspector.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using lexitile::TForm1;
using lexitile::TForm1Inspector;
using lexitile::testing::FakeSeams;
using lexitile::testing::smallWordList;

namespace {

QStringList cellNames(QWidget* grid) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QStringList names;
    if (!table)
        return names;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* cell = table->child(i);
        names.append(cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>"));
    }
    return names;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void everyControlHasAName() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        const QList<QWidget*> controls{ui(form).linkLine,         ui(form).panel,
                                       ui(form).generalHelp,      ui(form).searchButton,
                                       ui(form).resultBox,        ui(form).playerControls,
                                       ui(form).clockLabel,       ui(form).playerButtons[0],
                                       ui(form).playerButtons[1], ui(form).playerButtons[2],
                                       ui(form).playerButtons[3], ui(form).nextPlayerButton,
                                       ui(form).rackBox,          ui(form).playerHelp,
                                       ui(form).rackGrid,         ui(form).waitBox,
                                       ui(form).waitBar,          ui(form).keyGroup,
                                       ui(form).keyBox,           ui(form).keyHelp,
                                       ui(form).poolGrid,         ui(form).resetButton,
                                       ui(form).resultsHelp,      ui(form).playerCountBox};
        for (QWidget* control : controls) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(), control->metaObject()->className());
        }
        QStringList itemNames;
        for (QAbstractButton* item : ui(form).playerCountItems->buttons())
            itemNames.append(QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name));
        QCOMPARE(itemNames, (QStringList{"1 player", "2 players", "3 players", "4 players"}));
        QCOMPARE(QAccessible::queryAccessibleInterface(ui(form).rackBox)->text(QAccessible::Name),
                 QStringLiteral("Rack"));
    }

    void rackGridReadsAsItsTiles() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        TForm1Inspector::paintRackGrid(form, QStringLiteral("A Q.D"));
        QCOMPARE(cellNames(ui(form).rackGrid),
                 (QStringList{QStringLiteral("A, 1 point"), QStringLiteral("blank, 0 points"),
                              QStringLiteral("Q, 10 points"), QStringLiteral("empty"),
                              QStringLiteral("D, 2 points"), QStringLiteral("empty"),
                              QStringLiteral("empty")}));
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(ui(form).rackGrid);
        QCOMPARE(grid->role(), QAccessible::Table);
        QCOMPARE(grid->child(0)->role(), QAccessible::Cell);
        QCOMPARE(grid->indexOfChild(grid->child(4)), 4);
    }

    // Read whole: one run of text attributes spans the rack's text from every offset, so a
    // screen reader reading it run by run loses no letter; its tiles and selection as shown.
    void rackIsReadWhole() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        form.FormActivate(); // a player's rack is shown: it takes tiles
        TForm1Inspector::editRack(form, QStringLiteral("RETAINS"), -1);
        ui(form).rackBox->setSelection(2, 3);
        QAccessibleInterface* rack = QAccessible::queryAccessibleInterface(ui(form).rackBox);
        QVERIFY(rack);
        QAccessibleTextInterface* text = rack->textInterface();
        QVERIFY(text);
        QCOMPARE(rack->role(), QAccessible::EditableText);
        QCOMPARE(text->characterCount(), 7);
        QCOMPARE(text->text(0, 7), QStringLiteral("RETAINS"));
        for (int offset : {0, 3, 6, 7}) {
            int start = -1, end = -1;
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, 7);
        }
        int start = -1, end = -1;
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(start, 2);
        QCOMPARE(end, 5);
        QCOMPARE(text->cursorPosition(), 5);
    }

    // Said once and said for what it is: the player-count box is a filler, since a screen
    // reader names the radio set from it as it enters the set; the link line is a link
    // named by its caption.
    void sayOnceWhatItIs() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(ui(form).playerCountBox);
        QCOMPARE(box->role(), QAccessible::Client);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Number of players"));
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(ui(form).linkLine);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name),
                 QStringLiteral("Lexitile Search - open the user guide"));
        QCOMPARE(link->text(QAccessible::Description), QStringLiteral("Opens the user guide"));
    }

    void poolNeverReadsItsLetters() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        ui(form).poolGrid->setCell(3, 4, QStringLiteral("0"));
        const QStringList names = cellNames(ui(form).poolGrid);
        QCOMPARE(names.size(), 100);
        QCOMPARE(names.filter(QStringLiteral(", taken")).size(), 1);
        QCOMPARE(names.filter(QStringLiteral(", tile")).size(), 99);
        // Read row by row, each cell named by its row and column, counted from 1.
        QCOMPARE(names.at(0), QStringLiteral("Row 1, column 1, tile"));
        QCOMPARE(names.at(9), QStringLiteral("Row 1, column 10, tile"));
        QCOMPARE(names.at(4 * 10 + 3), QStringLiteral("Row 5, column 4, taken"));
        QCOMPARE(names.at(99), QStringLiteral("Row 10, column 10, tile"));

        // Nothing else the pool offers holds a letter either.
        QAccessibleInterface* pool = QAccessible::queryAccessibleInterface(ui(form).poolGrid);
        for (QAccessible::Text role :
             {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
            const QString text = pool->text(role);
            QVERIFY2(!text.contains(ui(form).poolGrid->cell(0, 0)) ||
                         ui(form).poolGrid->cell(0, 0) == QStringLiteral(" "),
                     qPrintable(text));
            for (int i = 0; i < pool->childCount(); ++i) {
                const QString cellText = pool->child(i)->text(role);
                // The name read above; nothing in any other text.
                QVERIFY2(role == QAccessible::Name ? cellText == names.at(i) : cellText.isEmpty(),
                         qPrintable(cellText));
            }
        }
        QVERIFY(ui(form).poolGrid->toolTip().isEmpty());
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
