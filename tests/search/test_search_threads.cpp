// Searches side by side on threads of their own, each with its own search object over one
// index of the default list: each gives exactly the list it gives alone, round after round.

#include "search/result_order.h"
#include "search/search_engine.h"
#include "words/word_index.h"
#include "words/word_list_loader.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace lexitile;

namespace {

const WordIndex& defaultIndex() {
    static const WordIndex index = [] {
        WordIndexOptions options;
        options.cacheFolder.clear();
        return LoadWordIndex(QStringLiteral(LEXITILE_DEFAULT_WORDS), options).index;
    }();
    return index;
}

struct Press {
    QString rack;
    QStringList keys;
};

// Each thread presses "Search for words" `rounds` times on a search object of its own; the
// number of rounds whose list differs from the one the press gives alone, by thread.
std::vector<int> differingRounds(const std::vector<Press>& presses, int rounds) {
    std::vector<QStringList> alone;
    for (const Press& press : presses)
        alone.push_back(SearchKeys(defaultIndex(), press.rack, press.keys, {}));
    std::vector<int> differing(presses.size(), 0);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < presses.size(); ++t) {
        threads.emplace_back([&, t] {
            WordSearch search(defaultIndex());
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < rounds; ++round) {
                const SearchResults& results = search.search(presses[t].rack, presses[t].keys, {});
                if (OrderedResultLines(results, ResultOrder::Found) != alone[t])
                    ++differing[t];
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    return differing;
}

} // namespace

class TestSearchThreads : public QObject {
    Q_OBJECT

private slots:
    void searchesSideBySideGiveWhatEachGivesAlone_data() {
        QTest::addColumn<QString>("rack1");
        QTest::addColumn<QString>("rack2");
        // Both through the generator of selections; a rack box's rack beside a long pasted
        // one, which is walked directly.
        QTest::newRow("two racks of the rack box") << "RETAINS"
                                                   << "LODEUM ";
        QTest::newRow("beside a pasted rack") << "RETAIN "
                                              << "ETAOINSHRDL ";
    }
    void searchesSideBySideGiveWhatEachGivesAlone() {
        QFETCH(QString, rack1);
        QFETCH(QString, rack2);
        const QStringList keys{"2F3", "0T7", "000"};
        const std::vector<Press> presses{{rack1, keys}, {rack2, keys}};
        QVERIFY(SearchKeys(defaultIndex(), rack1, keys, {}).size() > 100); // finds words
        QCOMPARE(differingRounds(presses, 20), (std::vector<int>{0, 0}));
    }
};

QTEST_GUILESS_MAIN(TestSearchThreads)
#include "test_search_threads.moc"
