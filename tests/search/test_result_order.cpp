// The three orders of a result list: each key's words ordered under its own header line,
// ties kept as found, lines above the first header and the header lines left in place.

#include "search/result_order.h"
#include "search/search_engine.h"
#include "words/word_index.h"

#include <QTest>

#include <algorithm>
#include <vector>

using lexitile::OrderedResultLines;
using lexitile::ResultOrder;

Q_DECLARE_METATYPE(ResultOrder)

class TestResultOrder : public QObject {
    Q_OBJECT

private slots:
    void ordersEachKeysBlock_data() {
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<ResultOrder>("order");
        QTest::addColumn<QStringList>("shown");

        // ACT and CAT tie at 5, TA and AT at 2: ties keep the order they were found in.
        const QStringList ties{"== 000 ==", "TA (2)", "CAT (5)", "AT (2)", "ACT (5)", "ZAX (19)"};
        QTest::newRow("ties, as found") << ties << ResultOrder::Found << ties;
        QTest::newRow("ties, score")
            << ties << ResultOrder::Score
            << QStringList{"== 000 ==", "ZAX (19)", "CAT (5)", "ACT (5)", "TA (2)", "AT (2)"};
        QTest::newRow("ties, alpha")
            << ties << ResultOrder::Alpha
            << QStringList{"== 000 ==", "ACT (5)", "AT (2)", "CAT (5)", "TA (2)", "ZAX (19)"};

        // Three keys, the second without words (a refused key in between never reaches
        // the list: the keys on both sides of it stay apart all the same).
        const QStringList keys{"== 2F3 ==", "OF (5)",    "FAX (13)", "IF (5)", "== 1Q1 ==",
                               "== 000 ==", "TAXI (11)", "AX (9)",   "QI (11)"};
        QTest::newRow("keys, score")
            << keys << ResultOrder::Score
            << QStringList{"== 2F3 ==", "FAX (13)",  "OF (5)",  "IF (5)", "== 1Q1 ==",
                           "== 000 ==", "TAXI (11)", "QI (11)", "AX (9)"};
        QTest::newRow("keys, alpha")
            << keys << ResultOrder::Alpha
            << QStringList{"== 2F3 ==", "FAX (13)", "IF (5)",  "OF (5)",   "== 1Q1 ==",
                           "== 000 ==", "AX (9)",   "QI (11)", "TAXI (11)"};

        // A to Z by letters, not by length or by code unit: a prefix comes before its longer
        // words, and a non-ASCII letter's score is 0 as the search counts it.
        const QStringList letters{"== 000 ==", "CAFE\u0301 (9)", "CAB (7)",
                                  "CA (4)",    "\u00C9TE (2)",   "CAFE (9)"};
        QTest::newRow("letters, alpha")
            << letters << ResultOrder::Alpha
            << QStringList{"== 000 ==", "CA (4)",         "CAB (7)",
                           "CAFE (9)",  "CAFE\u0301 (9)", "\u00C9TE (2)"};
        QTest::newRow("letters, score")
            << letters << ResultOrder::Score
            << QStringList{"== 000 ==", "CAFE\u0301 (9)", "CAFE (9)",
                           "CAB (7)",   "CA (4)",         "\u00C9TE (2)"};

        // Lines above the first header (an edited box) stay where they are.
        const QStringList loose{"typed", "TA (2)", "== 000 ==", "AT (2)", "ZA (11)"};
        QTest::newRow("lines before a header")
            << loose << ResultOrder::Score
            << QStringList{"typed", "TA (2)", "== 000 ==", "ZA (11)", "AT (2)"};
        QTest::newRow("empty list") << QStringList{} << ResultOrder::Score << QStringList{};
    }
    void ordersEachKeysBlock() {
        QFETCH(QStringList, found);
        QFETCH(ResultOrder, order);
        QFETCH(QStringList, shown);
        QCOMPARE(OrderedResultLines(found, order), shown);
    }

    // A search's results in each order: each key's words ordered from the data as the
    // lines are ordered, ties as found.
    void resultsOrderAsTheirLines_data() {
        QTest::addColumn<ResultOrder>("order");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("found") << ResultOrder::Found
                               << QStringList{"== 1A3 ==", "TAXI (11)", "ACT (5)",   "CAT (5)",
                                              "ZAX (19)",  "== 0Q0 ==", "== 000 ==", "TA (2)",
                                              "AT (2)",    "AX (9)"};
        QTest::newRow("score") << ResultOrder::Score
                               << QStringList{"== 1A3 ==", "ZAX (19)",  "TAXI (11)", "ACT (5)",
                                              "CAT (5)",   "== 0Q0 ==", "== 000 ==", "AX (9)",
                                              "TA (2)",    "AT (2)"};
        QTest::newRow("alpha") << ResultOrder::Alpha
                               << QStringList{"== 1A3 ==", "ACT (5)",   "CAT (5)",   "TAXI (11)",
                                              "ZAX (19)",  "== 0Q0 ==", "== 000 ==", "AT (2)",
                                              "AX (9)",    "TA (2)"};
    }
    void resultsOrderAsTheirLines() {
        QFETCH(ResultOrder, order);
        QFETCH(QStringList, shown);
        const lexitile::WordIndex index(
            QStringList{"cat", "Act", "at", "ta", "quiz", "QUIT", "taxi", "ax", "zax"});
        lexitile::WordSearch search(index);
        const lexitile::SearchResults& results = search.search("TAXIC ", {"1A3", "0Q0", "000"}, {});
        QCOMPARE(OrderedResultLines(results, order), shown);
        QCOMPARE(OrderedResultLines(OrderedResultLines(results, ResultOrder::Found), order), shown);
        std::vector<qsizetype> words;
        for (qsizetype k = 0; k < results.keyCount(); ++k) {
            const std::vector<qsizetype> ordered = lexitile::OrderedWords(results, k, order);
            QVERIFY(std::all_of(ordered.begin(), ordered.end(), [&](qsizetype i) {
                return i >= results.firstWord(k) && i < results.endWord(k);
            }));
            words.insert(words.end(), ordered.begin(), ordered.end());
        }
        std::sort(words.begin(), words.end());
        QCOMPARE(words.size(), std::size_t(results.wordCount()));
        QVERIFY(std::adjacent_find(words.begin(), words.end()) == words.end());
    }

    void namesReadBack() {
        using lexitile::ResultOrderFromName;
        QCOMPARE(ResultOrderFromName(u"found"), ResultOrder::Found);
        QCOMPARE(ResultOrderFromName(u"score"), ResultOrder::Score);
        QCOMPARE(ResultOrderFromName(u"alpha"), ResultOrder::Alpha);
        QCOMPARE(lexitile::ResultOrderName(ResultOrder::Score), QStringLiteral("score"));
        QVERIFY(!ResultOrderFromName(u"Score"));
        QVERIFY(!ResultOrderFromName(u""));
    }
};

QTEST_GUILESS_MAIN(TestResultOrder)
#include "test_result_order.moc"
