// Rack rules without any widget: what a key typed and whether it is a tile, what stays of it,
// cleaning, the rack grid's cells,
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
    void insertedText_data();
    void insertedText();
    void isTileKey_data();
    void isTileKey();
    void holdsTile_data();
    void holdsTile();
    void deleteRackChar_data();
    void deleteRackChar();
    void dropTypedNonTiles_data();
    void dropTypedNonTiles();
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

void TestRack::insertedText_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("letter at the end") << "ABC"
                                       << "ABCD" << 3 << "D";
    QTest::newRow("letter at the front") << "ABC"
                                         << "XABC" << 0 << "X";
    QTest::newRow("letter over a selection of dots") << "......."
                                                     << "C" << 0 << "C";
    QTest::newRow("dot among dots") << "A..B"
                                    << "A...B" << 3 << ".";
    QTest::newRow("backspace types nothing") << "ABC"
                                             << "AB" << 2 << "";
    QTest::newRow("caret move types nothing") << "ABC"
                                              << "ABC" << 3 << "";
    QTest::newRow("paste in the middle") << "AE"
                                         << "ABCDE" << 1 << "BCD";
    QTest::newRow("repeated letter") << "AA"
                                     << "AAA" << 2 << "A";
    QTest::newRow("into nothing") << ""
                                  << "Q" << 0 << "Q";
}

void TestRack::insertedText() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, position);
    QFETCH(QString, inserted);
    const TypedText typed = InsertedText(before, after);
    QCOMPARE(typed.text, inserted);
    if (!inserted.isEmpty())
        QCOMPARE(typed.position, position);
}

void TestRack::isTileKey_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tile");
    QTest::newRow("space") << " " << true;
    QTest::newRow("A") << "A" << true;
    QTest::newRow("Z") << "Z" << true;
    QTest::newRow("nothing: Shift, an arrow, Backspace") << "" << false;
    QTest::newRow("at sign, just below A") << "@" << false;
    QTest::newRow("bracket, just above Z") << "[" << false;
    QTest::newRow("digit") << "1" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("small letter") << "a" << false;
    QTest::newRow("A with diaeresis") << QString::fromUtf8("Ä") << false;
    // U+0141: its low byte is that of "A".
    QTest::newRow("L with stroke") << QString::fromUtf8("Ł") << false;
    QTest::newRow("pasted letters among digits") << "1B2" << true;
}

void TestRack::isTileKey() {
    QFETCH(QString, typed);
    QFETCH(bool, tile);
    QCOMPARE(IsTileKey(TypedText{0, typed}), tile);
}

void TestRack::holdsTile_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<bool>("holds");
    QTest::newRow("seven dots") << "......." << false;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("a letter among dots") << "...E..." << true;
    QTest::newRow("a blank") << ". " << true;
    QTest::newRow("NUL and zero") << nul() + "0" << false;
}

void TestRack::holdsTile() {
    QFETCH(QString, rack);
    QFETCH(bool, holds);
    QCOMPARE(HoldsTile(rack), holds);
}

void TestRack::deleteRackChar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("first, caret after it") << "ABC" << 3 << 1 << "BC" << 2;
    QTest::newRow("middle, caret before it") << "ABC" << 1 << 2 << "AC" << 1;
    QTest::newRow("the one before the caret") << "ABC" << 2 << 2 << "AC" << 1;
    QTest::newRow("last") << "ABC" << 3 << 3 << "AB" << 2;
    QTest::newRow("eighth of eight, caret at the front") << "QABCDEFG" << 1 << 8 << "QABCDEF" << 1;
    QTest::newRow("zero: caret at the start") << "ABC" << 0 << 0 << "ABC" << 0;
    QTest::newRow("negative") << "ABC" << 1 << -1 << "ABC" << 1;
    QTest::newRow("past the end") << "ABC" << 3 << 4 << "ABC" << 3;
    QTest::newRow("empty text") << "" << 0 << 1 << "" << 0;
}

void TestRack::deleteRackChar() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, position);
    QFETCH(QString, expected);
    QFETCH(int, caretAfter);
    const RackText shortened = DeleteRackChar(RackText{text, caret}, position);
    QCOMPARE(shortened.text, expected);
    QCOMPARE(shortened.caret, caretAfter);
}

void TestRack::dropTypedNonTiles_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("digit at the end") << "ABC1" << 4 << 3 << "1"
                                      << "ABC" << 3;
    QTest::newRow("dot in the middle") << "A.BC" << 2 << 1 << "."
                                       << "ABC" << 1;
    QTest::newRow("letter stays") << "ABCD" << 4 << 3 << "D"
                                  << "ABCD" << 4;
    QTest::newRow("blank stays") << "AB " << 3 << 2 << " "
                                 << "AB " << 3;
    QTest::newRow("paste keeps its tiles only") << "A1B2C" << 5 << 0 << "A1B2C"
                                                << "ABC" << 3;
    QTest::newRow("typed nothing: the dots stay") << "......." << 7 << 7 << ""
                                                  << "......." << 7;
    // A dot typed among dots: one dot goes, the rest were there before.
    QTest::newRow("dot among dots") << "A...B" << 4 << 3 << "."
                                    << "A..B" << 3;
    QTest::newRow("no longer where it was typed") << "ABC" << 3 << 1 << "1"
                                                  << "ABC" << 3;
}

void TestRack::dropTypedNonTiles() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, position);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, caretAfter);
    const RackText kept = DropTypedNonTiles(RackText{text, caret}, TypedText{position, typed});
    QCOMPARE(kept.text, expected);
    QCOMPARE(kept.caret, caretAfter);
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
