// Rack rules without any widget: what an edit brought into the rack box and what the rules
// keep of it, the question for tiles past the seventh, cleaning, the rack grid's cells, the
// seven saved slots, and the values painted on tiles.

#include "game/rack.h"

#include <QTest>

using namespace lexitile;

namespace {

// A NUL must be built from a QChar: a QString made from the literal "\0" stops at the terminator
// and comes out empty.
QString nul() {
    return QString(QChar(u'\0'));
}

} // namespace

// Each test here is a pair: Qt Test fills a table from the function ending in _data, then calls
// its partner once per row. QFETCH finds a column by name and type, so a change to an addColumn
// line must be matched by the QFETCH of that name. The rows pass plain strings to the rack
// functions, where a space is a blank tile and a dot, a NUL or a zero is no tile.
class TestRack : public QObject {
    Q_OBJECT
private slots:
    void insertedText_data();
    void insertedText();
    void holdsTile_data();
    void holdsTile();
    void judgeRackEdit_data();
    void judgeRackEdit();
    void cleanRack_data();
    void cleanRack();
    void overflowQuestionNamesEachTile_data();
    void overflowQuestionNamesEachTile();
    void rackCells_data();
    void rackCells();
    void saveAndRestore_data();
    void saveAndRestore();
    void savedRackStartsClock_data();
    void savedRackStartsClock();
    void tileValuesAndInsets_data();
    void tileValuesAndInsets();
};

// The rows compare the text before and after an edit. What the two share at the start and at the
// end is old, and what lies between is what the edit brought, with its position in the new text.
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
    // The new dot could be any of the three. Position 3 settles the tie by matching the shared
    // start first: "A.." is common to both texts, then "B" is the shared end, which leaves the
    // last dot.
    QTest::newRow("dot among dots") << "A..B"
                                    << "A...B" << 3 << ".";
    QTest::newRow("backspace types nothing") << "ABC"
                                             << "AB" << 2 << "";
    QTest::newRow("caret move types nothing") << "ABC"
                                              << "ABC" << 3 << "";
    // The shared start is "A" and the shared end is "E", so "BCD" at position 1 came in.
    QTest::newRow("paste in the middle") << "AE"
                                         << "ABCDE" << 1 << "BCD";
    // The same tie as among the dots: both old letters count as the shared start, so the new one
    // is at 2.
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
    // A position means nothing when no text came in, so the number in the backspace and caret rows
    // is not compared.
    if (!inserted.isEmpty())
        QCOMPARE(typed.position, position);
}

void TestRack::holdsTile_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<bool>("holds");
    QTest::newRow("seven dots") << "......." << false;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("a letter among dots") << "...E..." << true;
    QTest::newRow("a blank") << ". " << true;
    // NUL and "0" mark places without a tile elsewhere in these tests: NUL in a saved rack, "0" in
    // the cells of a short one. Neither may count as a tile.
    QTest::newRow("NUL and zero") << nul() + "0" << false;
}

void TestRack::holdsTile() {
    QFETCH(QString, rack);
    QFETCH(bool, holds);
    QCOMPARE(HoldsTile(rack), holds);
}

void TestRack::judgeRackEdit_data() {
    // Each row gives the last accepted rack and the box's text and caret after the edit. Expected
    // are the text and caret to keep, the tiles pushed past the seventh, and the caret that goes
    // with the accepted rack if it is put back. That last caret is the edited caret less the
    // length of what came in, for example 4 - 1 = 3 in the first row.
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("keptCaret");
    QTest::addColumn<QString>("overflow");
    QTest::addColumn<int>("restoredCaret");

    // Keys.
    QTest::newRow("letter at the end") << "ABC"
                                       << "ABCD" << 4 << "ABCD" << 4 << "" << 3;
    QTest::newRow("small letter becomes a capital") << "XYZ"
                                                    << "XaYZ" << 2 << "XAYZ" << 2 << "" << 1;
    QTest::newRow("space is a blank") << "ABC"
                                      << "ABC " << 4 << "ABC " << 4 << "" << 3;
    // The dropped digit stood before the caret, so the caret goes back with it, from 3 to 2.
    QTest::newRow("digit changes nothing") << "ABC"
                                           << "AB1C" << 3 << "ABC" << 2 << "" << 2;
    // Only a tile makes the empty slots give way. An eighth dot is simply taken out again, and the
    // seven dots remain.
    QTest::newRow("dot changes nothing, dots stay") << "......."
                                                    << "........" << 8 << "......." << 7 << "" << 7;
    // Upper-casing a whole string turns "ß" into "SS", which would add two S tiles. The rule has
    // to work character by character, and then the character is dropped as no tile.
    QTest::newRow("sharp s stays one character, and goes")
        << "AB" << QString::fromUtf8("ABß") << 3 << "AB" << 2 << "" << 2;
    // "É" is a capital letter in Unicode, so a general test for upper case would let it in; only A
    // to Z and the blank are tiles.
    QTest::newRow("composed capital from a dead key goes")
        << "ABC" << QString::fromUtf8("ABCÉ") << 4 << "ABC" << 3 << "" << 3;
    QTest::newRow("backspace") << "ABC"
                               << "AB" << 2 << "AB" << 2 << "" << 2;
    QTest::newRow("eighth at the end: the typed letter is named")
        << "ABCDEFG"
        << "ABCDEFGQ" << 8 << "ABCDEFG" << 7 << "Q" << 7;
    // Overflow is whatever lies past the seventh place after the edit, not what was typed: Q at
    // the front shifts the others right and G becomes the eighth.
    QTest::newRow("eighth at the front: the old seventh is named")
        << "ABCDEFG"
        << "QABCDEFG" << 1 << "QABCDEF" << 1 << "G" << 0;
    QTest::newRow("eighth in the middle") << "ABCDEFG"
                                          << "ABCQDEFG" << 4 << "ABCQDEF" << 4 << "G" << 3;
    // H replaces the selected G, so the count stays at seven and there is nothing to ask.
    QTest::newRow("a letter over a selected tile keeps seven")
        << "ABCDEFG"
        << "ABCDEFH" << 7 << "ABCDEFH" << 7 << "" << 6;
    // The empty slots give way to what comes, wherever the caret stood.
    QTest::newRow("typed over the selected dots") << "......."
                                                  << "C" << 1 << "C" << 1 << "" << 0;
    QTest::newRow("typed before the first dot") << "......."
                                                << "C......." << 1 << "C" << 1 << "" << 0;
    // Three dots before the caret vanish and the caret moves with them: 4 - 3 = 1.
    QTest::newRow("typed among the dots") << "......."
                                          << "...C...." << 4 << "C" << 1 << "" << 3;
    QTest::newRow("next letter among what is left") << "C"
                                                    << "CA" << 2 << "CA" << 2 << "" << 1;
    // All seven dots lie before the caret, so it goes from 9 to 2. The nine characters hold only
    // two tiles, so nothing overflows.
    QTest::newRow("pasted after the dots") << "......."
                                           << ".......AT" << 9 << "AT" << 2 << "" << 7;
    // Deleting a dot differs from typing one: six dots do not stay as a shorter row of slots but
    // become an empty rack.
    QTest::newRow("deleting a dot empties the slots") << "......."
                                                      << "......" << 6 << "" << 0 << "" << 6;
    // Pastes, drops and input methods bring several characters at once.
    QTest::newRow("paste before five tiles: the final three are named")
        << "LGNRO"
        << "HELLOLGNRO" << 5 << "HELLOLG" << 5 << "NRO" << 0;
    // The ten tiles are cut to seven, "LGNROHE", and the caret, which stood at 10, is brought back
    // to the end of the kept text at 7.
    QTest::newRow("paste after five tiles: its own last three are named")
        << "LGNRO"
        << "LGNROHELLO" << 10 << "LGNROHE" << 7 << "LLO" << 5;
    // Six characters came in, of which x, y and z are tiles. The caret loses the three that are
    // dropped, 8 - 3 = 5, while the restored one loses all six, 8 - 6 = 2.
    QTest::newRow("paste of non-tiles keeps its tiles only")
        << "AB"
        << "AB1x.y\tz" << 8 << "ABXYZ" << 5 << "" << 2;
    QTest::newRow("paste of digits only changes nothing") << "AB"
                                                          << "A123B" << 4 << "AB" << 1 << "" << 1;
    // Blanks are tiles and count towards the seven: the first pasted one fills the last place and
    // the other two are named.
    QTest::newRow("paste of blanks past seven names them")
        << "ABCDEF"
        << "ABCDEF   " << 9 << "ABCDEF " << 7 << "  " << 6;
    // Cut, delete, undo.
    QTest::newRow("cut of everything") << "ABCD"
                                       << "" << 0 << "" << 0 << "" << 0;
    // The digit is refused but the B and C it replaced are not brought back, so the kept text is
    // "AD" and not the accepted "ABCD".
    QTest::newRow("a selection replaced by a digit goes with it")
        << "ABCD"
        << "A1D" << 2 << "AD" << 1 << "" << 1;
    QTest::newRow("undo back to a rack the rules accepted") << "ABXY"
                                                            << "AB" << 2 << "AB" << 2 << "" << 2;
    // Only what the edit brought can push tiles out: a long rack that only loses a tile
    // asks nothing.
    QTest::newRow("deleting from a long rack asks nothing")
        << "ABCDEFGHI"
        << "ABCDEFGH" << 8 << "ABCDEFGH" << 8 << "" << 8;
}

void TestRack::judgeRackEdit() {
    QFETCH(QString, accepted);
    QFETCH(QString, edited);
    QFETCH(int, caret);
    QFETCH(QString, kept);
    QFETCH(int, keptCaret);
    QFETCH(QString, overflow);
    QFETCH(int, restoredCaret);
    const JudgedRackEdit judged = JudgeRackEdit(accepted, RackText{edited, caret});
    QCOMPARE(judged.kept.text, kept);
    QCOMPARE(judged.kept.caret, keptCaret);
    QCOMPARE(judged.overflow, overflow);
    // The restored text must equal the accepted one in every row, even where no tile overflowed.
    QCOMPARE(judged.restored.text, accepted);
    QCOMPARE(judged.restored.caret, restoredCaret);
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
    // Cleaning drops small letters, whereas judgeRackEdit turns them into capitals. "a1B?c"
    // therefore leaves only B.
    QTest::newRow("digits and lower case go") << "a1B?c"
                                              << "B";
    QTest::newRow("NUL and zero go") << QString("A") + nul() + "0B"
                                     << "AB";
    QTest::newRow("non-Latin capital goes") << QString::fromUtf8("AÄB") << "AB";
    // Cleaning removes what is no tile but does not cut the rack to seven.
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

void TestRack::overflowQuestionNamesEachTile_data() {
    QTest::addColumn<QString>("overflow");
    QTest::addColumn<QString>("question");
    QTest::newRow("one letter") << "Q"
                                << "Adding this will delete the final tile Q. Proceed?";
    // A single blank is put into the question as it is, a space, hence the two spaces before the
    // full stop. In a list of several tiles it is spelt "a blank".
    QTest::newRow("one blank") << " "
                               << "Adding this will delete the final tile  . Proceed?";
    QTest::newRow("two") << "LO"
                         << "Adding this will delete the final tiles L and O. Proceed?";
    QTest::newRow("three with a blank")
        << "N R"
        << "Adding this will delete the final tiles N, a blank and R. Proceed?";
}

void TestRack::overflowQuestionNamesEachTile() {
    QFETCH(QString, overflow);
    QFETCH(QString, question);
    QCOMPARE(OverflowQuestion(overflow), question);
}

void TestRack::rackCells_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<QStringList>("cells");
    // A cell past the end of the rack's text shows "0", while a dot in the text stays a dot. The
    // two kinds of empty cell must not be mixed up.
    QTest::newRow("empty string") << "" << QStringList{"0", "0", "0", "0", "0", "0", "0"};
    QTest::newRow("seven dots") << "......." << QStringList{".", ".", ".", ".", ".", ".", "."};
    QTest::newRow("three with a blank") << "A Q" << QStringList{"A", " ", "Q", "0", "0", "0", "0"};
    QTest::newRow("nine: first seven shown")
        << "ABCDEFGHI" << QStringList{"A", "B", "C", "D", "E", "F", "G"};
    // NULs in the text are characters like the others and keep their cells; they are not replaced
    // by the "0" used past the end.
    QTest::newRow("NUL slots kept") << QString("AB") + nul() + nul() + nul() + nul() + nul()
                                    << QStringList{"A", "B", nul(), nul(), nul(), nul(), nul()};
}

void TestRack::rackCells() {
    QFETCH(QString, rack);
    QFETCH(QStringList, cells);
    const auto shown = RackCells(rack);
    // Both sides are made QStringLists so that QCOMPARE can compare them cell by cell.
    QCOMPARE(QStringList(shown.begin(), shown.end()), cells);
}

void TestRack::saveAndRestore_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<QString>("savedSlots");
    QTest::addColumn<QString>("restored");
    // The seven slots are padded with NUL rather than a space, because a space is a blank tile and
    // could not be told from padding on restoring.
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
    // Restoring may drop the NUL padding but must not trim white space, or the blank tile at the
    // end would be lost.
    QTest::newRow("trailing blank kept") << "AB "
                                         << "AB " + n + n + n + n << "AB ";
}

void TestRack::saveAndRestore() {
    QFETCH(QString, rack);
    QFETCH(QString, savedSlots);
    QFETCH(QString, restored);
    const SavedRack saved = SaveRack(rack);
    QCOMPARE(SavedRackSlots(saved), savedSlots);
    // The saved form has a fixed size whatever the length of the rack: shorter ones are padded and
    // longer ones cut.
    QCOMPARE(SavedRackSlots(saved).size(), RackSize);
    QCOMPARE(RestoredRackText(saved), restored);
}

void TestRack::savedRackStartsClock_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<bool>("starts");
    QTest::newRow("letters") << "ABCDEFG" << true;
    QTest::newRow("seven dots") << "......." << false;
    // Only the first slot decides: a dot there keeps the clock from starting although six letters
    // follow, and "AB....." starts it despite its five dots.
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

// The inset depends on the width of the number painted: values with one digit, 0 to 8 here, take
// 10, and the two-digit value 10 of Q and Z takes 16.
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
    // The inset is asked for with the value RackTileValue gives, not with the column, so this
    // checks the two functions used together.
    QCOMPARE(RackValueRightInset(RackTileValue(tile)), inset);
}

QTEST_APPLESS_MAIN(TestRack)
#include "test_rack.moc"
