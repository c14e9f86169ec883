// The minimal automaton of a word list: its states merged, the words numbered along it,
// and its stored form read back or refused.

#include "words/word_automaton.h"

#include <QTest>

#include <random>
#include <string>
#include <vector>

using namespace lexitile;

namespace {

std::vector<std::u16string_view> views(const std::vector<std::u16string>& words) {
    return {words.begin(), words.end()};
}

// The state and the number that a prefix's way from the start reaches, or nothing.
struct Way {
    WordAutomaton::StateId state;
    std::uint32_t number;
};
std::optional<Way> wayOf(const WordAutomaton& automaton, std::u16string_view prefix) {
    Way way{automaton.start(), 0};
    for (const char16_t unit : prefix) {
        const std::optional<WordAutomaton::EdgeId> edge = automaton.edgeFor(way.state, unit);
        if (!edge)
            return std::nullopt;
        way.number += automaton.skip(*edge);
        way.state = automaton.target(*edge);
    }
    return way;
}

const std::vector<std::u16string> Animals{u"cat", u"cats", u"dog", u"dogs", u"rat", u"rats"};

} // namespace

class TestWordAutomaton : public QObject {
    Q_OBJECT

private slots:
    // "c" and "r" go on the same ways, so do "ca" and "ra", and "cat", "dog" and "rat":
    // seven states (with the start and the end) where the prefix tree has thirteen nodes.
    void equalEndingsAreOneState() {
        const WordAutomaton automaton = WordAutomaton::fromSortedWords(views(Animals));
        QCOMPARE(automaton.stateCount(), std::size_t{7});
        QCOMPARE(automaton.edgeCount(), std::size_t{8});
        QCOMPARE(automaton.wordCount(), 6u);
        QCOMPARE(wayOf(automaton, u"c")->state, wayOf(automaton, u"r")->state);
        QCOMPARE(wayOf(automaton, u"ca")->state, wayOf(automaton, u"ra")->state);
        QCOMPARE(wayOf(automaton, u"cat")->state, wayOf(automaton, u"dog")->state);
        QVERIFY(wayOf(automaton, u"ca")->state != wayOf(automaton, u"do")->state);
        // What a walk asks of a state holds for every way that reaches it.
        const WordAutomaton::StateId start = automaton.start();
        QCOMPARE(automaton.lengthMask(start), (1u << 3) | (1u << 4));
        QCOMPARE(automaton.lengthMask(wayOf(automaton, u"ca")->state), (1u << 1) | (1u << 2));
        QCOMPARE(automaton.lettersBelow(wayOf(automaton, u"do")->state),
                 (1u << (u'g' - u'a')) | (1u << (u's' - u'a')));
        QVERIFY(automaton.isFinal(wayOf(automaton, u"rat")->state));
        QVERIFY(!automaton.isFinal(wayOf(automaton, u"ra")->state));
    }

    // Every word has its place in the sorted list as its number, and the words with a
    // prefix are the range from the number of the prefix's way, wordsBelow long.
    void prefixesAreRangesOfNumbers_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0 << 6;
        QTest::newRow("c") << "c" << 0 << 2;
        QTest::newRow("cat") << "cat" << 0 << 2;
        QTest::newRow("cats") << "cats" << 1 << 1;
        QTest::newRow("do") << "do" << 2 << 2;
        QTest::newRow("dogs") << "dogs" << 3 << 1;
        QTest::newRow("r") << "r" << 4 << 2;
        QTest::newRow("rats") << "rats" << 5 << 1;
    }
    void prefixesAreRangesOfNumbers() {
        QFETCH(QString, prefix);
        QFETCH(int, first);
        QFETCH(int, count);
        const WordAutomaton automaton = WordAutomaton::fromSortedWords(views(Animals));
        const std::optional<Way> way =
            wayOf(automaton, std::u16string_view(reinterpret_cast<const char16_t*>(prefix.utf16()),
                                                 static_cast<std::size_t>(prefix.size())));
        QVERIFY(way);
        QCOMPARE(way->number, std::uint32_t(first));
        QCOMPARE(automaton.wordsBelow(way->state), std::uint32_t(count));
    }

    // On a larger list with shared endings and odd units: each word its own number, its
    // index in the list, and nothing else a number.
    void everyWordHasItsOwnNumber() {
        std::mt19937 random(18);
        const std::u16string units = u"aeirst\u00e9.";
        std::vector<std::u16string> words;
        for (int i = 0; i < 3000; ++i) {
            std::u16string word;
            const int length = 1 + static_cast<int>(random() % 9);
            for (int u = 0; u < length; ++u)
                word.push_back(units[random() % units.size()]);
            words.push_back(word);
            words.push_back(word + u"ing");
        }
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        const WordAutomaton automaton = WordAutomaton::fromSortedWords(views(words));
        QCOMPARE(automaton.wordCount(), std::uint32_t(words.size()));
        QVERIFY(automaton.stateCount() < words.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            QCOMPARE(automaton.numberOf(words[i]), std::optional<std::uint32_t>(i));
        for (const std::u16string_view other : {u"", u"ingi", u"aeirstaeirst", u"x"})
            QCOMPARE(automaton.numberOf(other), std::optional<std::uint32_t>());

        const std::optional<WordAutomaton> read =
            WordAutomaton::fromStoredBytes(automaton.storedBytes());
        QVERIFY(read);
        QCOMPARE(read->stateCount(), automaton.stateCount());
        for (std::size_t i = 0; i < words.size(); ++i)
            QCOMPARE(read->numberOf(words[i]), std::optional<std::uint32_t>(i));
    }

    void emptyListHasNoWords() {
        const WordAutomaton automaton = WordAutomaton::fromSortedWords({});
        QCOMPARE(automaton.wordCount(), 0u);
        QCOMPARE(automaton.numberOf(u"a"), std::optional<std::uint32_t>());
        QVERIFY(WordAutomaton::fromStoredBytes(automaton.storedBytes()));
    }

    // Stored bytes that would make a walk loop or leave the arrays are refused, and no
    // bytes whatever crash the reading.
    void damagedStoredFormIsRefused() {
        const std::vector<std::byte> good =
            WordAutomaton::fromSortedWords(views(Animals)).storedBytes();
        // 9 bytes of counts and width, 7 edge counts, 1 byte of final bits, then 8 edges
        // of 5 bytes, the start's three last.
        QCOMPARE(good.size(), std::size_t{9 + 7 + 1 + 8 * 5});
        QVERIFY(WordAutomaton::fromStoredBytes(good));
        std::vector<std::byte> cut(good.begin(), good.end() - 1);
        QVERIFY(!WordAutomaton::fromStoredBytes(cut));
        std::vector<std::byte> longer = good;
        longer.push_back(std::byte{0});
        QVERIFY(!WordAutomaton::fromStoredBytes(longer));
        // The start's first edge led to itself: a loop.
        std::vector<std::byte> loop = good;
        const std::size_t lastEdges = good.size() - 3 * 5;
        loop[lastEdges + 2] = std::byte{6};
        QVERIFY(!WordAutomaton::fromStoredBytes(loop));
        // The start's edges out of order.
        std::vector<std::byte> unsorted = good;
        std::swap(unsorted[lastEdges], unsorted[lastEdges + 5]);
        QVERIFY(!WordAutomaton::fromStoredBytes(unsorted));

        std::mt19937 random(7);
        for (int round = 0; round < 2000; ++round) {
            std::vector<std::byte> bytes = good;
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                bytes[random() % bytes.size()] ^=
                    std::byte{static_cast<unsigned char>(1u << (random() % 8))};
            const std::optional<WordAutomaton> read = WordAutomaton::fromStoredBytes(bytes);
            if (!read)
                continue;
            // Whatever it holds, the numbers below each state stay in its range.
            for (WordAutomaton::StateId state = 0; state < read->stateCount(); ++state) {
                for (auto edge = read->firstEdge(state); edge < read->edgesEnd(state); ++edge) {
                    QVERIFY(read->target(edge) < state);
                    QVERIFY(read->skip(edge) + read->wordsBelow(read->target(edge)) <=
                            read->wordsBelow(state));
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestWordAutomaton)
#include "test_word_automaton.moc"
