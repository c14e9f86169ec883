// Rack rules without any widget: which keys put a tile in, cleaning, the rack grid's cells,
// the seven saved slots, and the values painted on tiles.

#include "game/rack.h"

#include <QTest>

using namespace lexitile;

namespace {

QString nul() {
    return QString(QChar(u'\0'));
}

} // namespace

class TestRack : public QObject {
    Q_OBJECT
private slots:
    void isTileKey_data();
    void isTileKey();
    void deleteRackChar_data();
    void deleteRackChar();
    void cleanRack_data();
    void cleanRack();
    void eighthTileQuestionNamesTheEighthCharacter();
    void rackCells_data();
    void rackCells();
    void saveAndRestore_data();
    void saveAndRestore();
    void savedRackStartsClock_data();
    void savedRackStartsClock();
    void tileValuesAndInsets_data();
    void tileValuesAndInsets();
};

void TestRack::isTileKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("tile");
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("A") << int(Qt::Key_A) << true;
    QTest::newRow("M") << int(Qt::Key_M) << true;
    QTest::newRow("Z") << int(Qt::Key_Z) << true;
    QTest::newRow("at sign, just below A") << int(Qt::Key_At) << false;
    QTest::newRow("bracket, just above Z") << int(Qt::Key_BracketLeft) << false;
    QTest::newRow("digit 1") << int(Qt::Key_1) << false;
    QTest::newRow("period") << int(Qt::Key_Period) << false;
    QTest::newRow("exclamation, just above space") << int(Qt::Key_Exclam) << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << false;
    QTest::newRow("delete") << int(Qt::Key_Delete) << false;
    QTest::newRow("left arrow") << int(Qt::Key_Left) << false;
    QTest::newRow("return") << int(Qt::Key_Return) << false;
    QTest::newRow("enter") << int(Qt::Key_Enter) << false;
    QTest::newRow("shift") << int(Qt::Key_Shift) << false;
    QTest::newRow("control") << int(Qt::Key_Control) << false;
    QTest::newRow("escape, low byte 0") << int(Qt::Key_Escape) << false;
    // Keys whose low byte falls in 65..90 or is 32: only the whole code counts.
    QTest::newRow("menu, low byte U") << int(Qt::Key_Menu) << false;
    QTest::newRow("help, low byte X") << int(Qt::Key_Help) << false;
    QTest::newRow("super, low byte S") << int(Qt::Key_Super_L) << false;
    QTest::newRow("F18, low byte A") << int(Qt::Key_F18) << false;
    QTest::newRow("L stroke U+0141, low byte A") << 0x0141 << false;
    QTest::newRow("A with diaeresis") << int(Qt::Key_Adiaeresis) << false;
    QTest::newRow("Cyrillic ZHE") << 0x0416 << false;
    QTest::newRow("code 0x120, low byte space") << 0x0120 << false;
}

void TestRack::isTileKey() {
    QFETCH(int, key);
    QFETCH(bool, tile);
    QCOMPARE(IsTileKey(key), tile);
}

void TestRack::deleteRackChar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << "ABC" << 1 << "BC";
    QTest::newRow("middle") << "ABC" << 2 << "AC";
    QTest::newRow("last") << "ABC" << 3 << "AB";
    QTest::newRow("eighth of eight") << "ABCDEFGH" << 8 << "ABCDEFG";
    QTest::newRow("zero: caret at the start") << "ABC" << 0 << "ABC";
    QTest::newRow("negative") << "ABC" << -1 << "ABC";
    QTest::newRow("past the end") << "ABC" << 4 << "ABC";
    QTest::newRow("empty text") << "" << 1 << "";
}

void TestRack::deleteRackChar() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, expected);
    QCOMPARE(DeleteRackChar(text, position), expected);
}

void TestRack::cleanRack_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("seven dots") << "......."
                                << "";
    QTest::newRow("dot among letters") << "AB.E"
                                       << "ABE";
    QTest::newRow("blank kept") << "A B"
                                << "A B";
    QTest::newRow("digits and lower case go") << "a1B?c"
                                              << "B";
    QTest::newRow("NUL and zero go") << QString("A") + nul() + "0B"
                                     << "AB";
    QTest::newRow("non-Latin capital goes") << QString::fromUtf8("AÄB") << "AB";
    QTest::newRow("eight tiles stay eight") << "ABCDEFGH"
                                            << "ABCDEFGH";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRack::cleanRack() {
    QFETCH(QString, rack);
    QFETCH(QString, cleaned);
    QCOMPARE(CleanRack(rack), cleaned);
}

void TestRack::eighthTileQuestionNamesTheEighthCharacter() {
    QCOMPARE(EighthTileQuestion("ABCDEFGQ"), "Adding this will delete the final tile Q. Proceed?");
    QCOMPARE(EighthTileQuestion("QABCDEFGX"), "Adding this will delete the final tile G. Proceed?");
    QCOMPARE(EighthTileQuestion("ABCDEFG "), "Adding this will delete the final tile  . Proceed?");
}

void TestRack::rackCells_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("empty string") << "" << QStringList{"0", "0", "0", "0", "0", "0", "0"};
    QTest::newRow("seven dots") << "......." << QStringList{".", ".", ".", ".", ".", ".", "."};
    QTest::newRow("three with a blank") << "A Q" << QStringList{"A", " ", "Q", "0", "0", "0", "0"};
    QTest::newRow("nine: first seven shown")
        << "ABCDEFGHI" << QStringList{"A", "B", "C", "D", "E", "F", "G"};
    QTest::newRow("NUL slots kept") << QString("AB") + nul() + nul() + nul() + nul() + nul()
                                    << QStringList{"A", "B", nul(), nul(), nul(), nul(), nul()};
}

void TestRack::rackCells() {
    QFETCH(QString, rack);
    QFETCH(QStringList, cells);
    const auto shown = RackCells(rack);
    QCOMPARE(QStringList(shown.begin(), shown.end()), cells);
}

void TestRack::saveAndRestore_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<QString>("savedSlots");
    QTest::addColumn<QString>("restored");
    const QString n = nul();
    QTest::newRow("seven letters") << "ABCDEFG"
                                   << "ABCDEFG"
                                   << "ABCDEFG";
    QTest::newRow("four with a blank") << "AB C"
                                       << "AB C" + n + n + n << "AB C";
    QTest::newRow("seven dots") << "......."
                                << "......."
                                << ".......";
    QTest::newRow("empty") << "" << n + n + n + n + n + n + n << "";
    QTest::newRow("nine: first seven saved") << "ABCDEFGHI"
                                             << "ABCDEFG"
                                             << "ABCDEFG";
    QTest::newRow("trailing blank kept") << "AB "
                                         << "AB " + n + n + n + n << "AB ";
}

void TestRack::saveAndRestore() {
    QFETCH(QString, rack);
    QFETCH(QString, savedSlots);
    QFETCH(QString, restored);
    const SavedRack saved = SaveRack(rack);
    QCOMPARE(SavedRackSlots(saved), savedSlots);
    QCOMPARE(SavedRackSlots(saved).size(), RackSize);
    QCOMPARE(RestoredRackText(saved), restored);
}

void TestRack::savedRackStartsClock_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<bool>("starts");
    QTest::newRow("letters") << "ABCDEFG" << true;
    QTest::newRow("seven dots") << "......." << false;
    QTest::newRow("dot first, letters after") << ".BCDEFG" << false;
    QTest::newRow("dot later") << "AB....." << true;
    QTest::newRow("blank first") << " ABC" << true;
    // An emptied rack is saved as seven NULs: not a dot, so it starts the clock.
    QTest::newRow("empty text") << "" << true;
}

void TestRack::savedRackStartsClock() {
    QFETCH(QString, rack);
    QFETCH(bool, starts);
    QCOMPARE(SavedRackStartsClock(SaveRack(rack)), starts);
}

void TestRack::tileValuesAndInsets_data() {
    QTest::addColumn<QChar>("tile");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("inset");
    QTest::newRow("blank") << QChar(' ') << 0 << 10;
    QTest::newRow("A") << QChar('A') << 1 << 10;
    QTest::newRow("K") << QChar('K') << 5 << 10;
    QTest::newRow("X") << QChar('X') << 8 << 10;
    QTest::newRow("Q") << QChar('Q') << 10 << 16;
    QTest::newRow("Z") << QChar('Z') << 10 << 16;
}

void TestRack::tileValuesAndInsets() {
    QFETCH(QChar, tile);
    QFETCH(int, value);
    QFETCH(int, inset);
    QCOMPARE(RackTileValue(tile), value);
    QCOMPARE(RackValueRightInset(RackTileValue(tile)), inset);
}

QTEST_APPLESS_MAIN(TestRack)
#include "test_rack.moc"
