// The filters over a result list: patterns with "?" and "*" matched whole in any case,
// lengths counted in letters, letters that must be held with their repeats, and their
// combinations.

#include "search/result_filter.h"

#include <QTest>

using namespace lexitile;

// Table-driven: each data function fills the rows for the test of the same name, and each row is
// run and reported on its own. letterCount() has no table and checks its values directly.
class TestResultFilter : public QObject {
    Q_OBJECT
private slots:
    void keeps_data();
    void keeps();
    void badCharacters_data();
    void badCharacters();
    void letterCount();
};

// Each row is one filter, one word and the expected answer. An empty pattern, a length of 0 and an
// empty "contains" each switch that condition off, so most rows leave just the condition under
// test active.
void TestResultFilter::keeps_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("kept");
    // pattern, min, max, contains, word, kept
    QTest::newRow("no filter") << "" << 0 << 0 << ""
                               << "CAT" << true;
    QTest::newRow("letters match whole") << "CAT" << 0 << 0 << ""
                                         << "CAT" << true;
    QTest::newRow("a prefix is no match") << "CA" << 0 << 0 << ""
                                          << "CAT" << false;
    QTest::newRow("any case") << "cAt" << 0 << 0 << ""
                              << "CAT" << true;
    QTest::newRow("? is one letter") << "C?T" << 0 << 0 << ""
                                     << "CAT" << true;
    // The pattern needs four letters and CAT has three, so a question mark cannot stand for
    // nothing.
    QTest::newRow("? is not none") << "CA?T" << 0 << 0 << ""
                                   << "CAT" << false;
    QTest::newRow("* may be none") << "CAT*" << 0 << 0 << ""
                                   << "CAT" << true;
    QTest::newRow("* a run") << "C*S" << 0 << 0 << ""
                             << "CATS" << true;
    QTest::newRow("* at both ends") << "*AT*" << 0 << 0 << ""
                                    << "BATS" << true;
    // The first star can take nothing before the first S, and the second must take "AS" and leave
    // the last S. A star that kept all it could reach would leave nothing for the closing S.
    QTest::newRow("* gives back what the end needs") << "*S*S" << 0 << 0 << ""
                                                     << "SASS" << true;
    QTest::newRow("* and ? together") << "?*?" << 0 << 0 << ""
                                      << "AT" << true;
    QTest::newRow("?*? needs two") << "?*?" << 0 << 0 << ""
                                   << "A" << false;
    QTest::newRow("star alone") << "*" << 0 << 0 << ""
                                << "ANYTHING" << true;
    QTest::newRow("many stars") << "**A**" << 0 << 0 << ""
                                << "A" << true;
    // The question mark takes C, and É must then equal A, which fails. A matcher that treated É as
    // a wildcard would keep the word.
    QTest::newRow("non-ASCII letter is itself") << "?É*" << 0 << 0 << ""
                                                << "CAFÉ" << false;
    QTest::newRow("non-ASCII in any case") << "caf?" << 0 << 0 << ""
                                           << "CAFÉ" << true;
    QTest::newRow("non-ASCII folded") << "é*" << 0 << 0 << ""
                                      << "ÉTÉ" << true;
    // U+1D400 takes two UTF-16 units, so the word has four units but three letters. The question
    // mark has to take both units for B to line up.
    QTest::newRow("a letter beyond the BMP is one")
        << "A?B" << 0 << 0 << "" << QString("A\U0001D400B") << true;
    QTest::newRow("min length") << "" << 4 << 0 << ""
                                << "CAT" << false;
    QTest::newRow("min length met") << "" << 3 << 0 << ""
                                    << "CAT" << true;
    QTest::newRow("max length") << "" << 0 << 2 << ""
                                << "CAT" << false;
    QTest::newRow("max length met") << "" << 0 << 3 << ""
                                    << "CAT" << true;
    // The same word counted in units would be 4 long and fall to the maximum of 3.
    QTest::newRow("length counts letters, not units")
        << "" << 0 << 3 << "" << QString("A\U0001D400B") << true;
    // Contradictory limits are not swapped or ignored: the word meets the minimum of 4 and fails
    // the maximum of 3.
    QTest::newRow("min above max keeps none") << "" << 4 << 3 << ""
                                              << "CATS" << false;
    QTest::newRow("contains") << "" << 0 << 0 << "TA"
                              << "CAT" << true;
    QTest::newRow("contains any case") << "" << 0 << 0 << "ta"
                                       << "CAT" << true;
    // Two E's are asked for and TEA has one, so presence alone is not enough.
    QTest::newRow("contains counts repeats") << "" << 0 << 0 << "EE"
                                             << "TEA" << false;
    QTest::newRow("contains repeats met") << "" << 0 << 0 << "EE"
                                          << "TEETH" << true;
    QTest::newRow("contains a letter missing") << "" << 0 << 0 << "Z"
                                               << "CAT" << false;
    // C fits the question mark, A is itself and the star takes "TS"; four letters lie within 3 to
    // 4, and S is held. The next two rows each break one condition of this filter: CASTS has five
    // letters, and ?E* wants E where CATS has A.
    QTest::newRow("all four") << "?A*" << 3 << 4 << "S"
                              << "CATS" << true;
    QTest::newRow("all four, too long") << "?A*" << 3 << 4 << "S"
                                        << "CASTS" << false;
    QTest::newRow("all four, pattern fails") << "?E*" << 3 << 4 << "S"
                                             << "CATS" << false;
}

void TestResultFilter::keeps() {
    QFETCH(QString, pattern);
    QFETCH(int, minLength);
    QFETCH(int, maxLength);
    QFETCH(QString, contains);
    QFETCH(QString, word);
    QFETCH(bool, kept);
    // Filled by position, so the order must match the fields of ResultFilter; two neighbouring
    // ints swapped would still compile.
    const ResultFilter filter{pattern, minLength, maxLength, contains};
    QCOMPARE(FilterKeeps(filter, word), kept);
}

// The expected value is the first character that a pattern may not hold: "[CA]T" also contains a
// closing bracket, but the opening one is reported.
void TestResultFilter::badCharacters_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("bad"); // empty: none
    QTest::newRow("letters and wildcards") << "A?*é"
                                           << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a digit") << "CA1"
                             << "1";
    QTest::newRow("a space") << "C T"
                             << " ";
    QTest::newRow("a dot") << "C.T"
                           << ".";
    QTest::newRow("a bracket") << "[CA]T"
                               << "[";
    // The whole character is expected back, both of its UTF-16 units, and not half of a pair.
    QTest::newRow("a character beyond the BMP that is no letter")
        << QString("A\U0001F600") << QString("\U0001F600");
}

void TestResultFilter::badCharacters() {
    QFETCH(QString, pattern);
    QFETCH(QString, bad);
    const std::optional<QString> found = BadPatternCharacter(pattern);
    // No finding becomes an empty string here, which is how the table writes "none".
    QCOMPARE(found.value_or(QString()), bad);
    // Letters alone are what "contains" takes: the wildcards are no letters there.
    QCOMPARE(BadLetter(u"AB?").value_or(QString()), "?");
    QCOMPARE(BadLetter(u"ÉE").value_or(QString()), "");
}

void TestResultFilter::letterCount() {
    QCOMPARE(LetterCount(u"CAT"), 3);
    QCOMPARE(LetterCount(u""), 0);
    // Four UTF-16 units make two letters.
    QCOMPARE(LetterCount(QString("\U0001D400\U0001D401")), 2);
}

QTEST_MAIN(TestResultFilter)
#include "test_result_filter.moc"
