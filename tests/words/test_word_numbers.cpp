// The index as a minimal automaton: states of the same endings merged, the words numbered
// along it, and its stored form read back, or refused whatever its bytes.

#include "words/word_index.h"

#include <QTest>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <vector>

using namespace lexitile;

namespace {

// The way a prefix takes from the start, or nothing.
std::optional<WordIndex::Way> wayOf(const WordIndex& index, QStringView prefix) {
    WordIndex::Way way = index.start();
    for (const QChar unit : prefix) {
        if (!index.follow(way, unit.unicode()))
            return std::nullopt;
    }
    return way;
}

const QStringList Animals{"rats", "Cat", "dog", "cats", "rat", "dogs", "cat"};

} // namespace

class TestWordNumbers : public QObject {
    Q_OBJECT

private slots:
    // "c" and "r" go on the same ways, so do "ca" and "ra", and "cat", "dog" and "rat":
    // seven states (with the start and the end) where the prefix tree has thirteen nodes.
    void equalEndingsAreOneState() {
        const WordIndex index(Animals);
        QCOMPARE(index.stateCount(), std::size_t{7});
        QCOMPARE(index.edgeCount(), std::size_t{8});
        QCOMPARE(index.wordCount(), 6u);
        QCOMPARE(index.entryCount(), 7);
        QCOMPARE(wayOf(index, u"c")->state, wayOf(index, u"r")->state);
        QCOMPARE(wayOf(index, u"ca")->state, wayOf(index, u"ra")->state);
        QCOMPARE(wayOf(index, u"cat")->state, wayOf(index, u"dog")->state);
        QVERIFY(wayOf(index, u"ca")->state != wayOf(index, u"do")->state);
        // What a walk asks of a state holds for every way that reaches it.
        const WordIndex::StateId start = index.start().state;
        QVERIFY(index.reaches(start, 3) && index.reaches(start, 4));
        QVERIFY(!index.reaches(start, 2) && !index.reaches(start, 5));
        const WordIndex::StateId ca = wayOf(index, u"ca")->state;
        QVERIFY(index.reaches(ca, 1) && index.reaches(ca, 2) && !index.reaches(ca, 0));
        const WordIndex::StateId d = wayOf(index, u"do")->state;
        QVERIFY(index.letterBelow(d, u'g') && index.letterBelow(d, u's'));
        QVERIFY(!index.letterBelow(d, u'o') && !index.letterBelow(d, u't'));
        QVERIFY(index.isWord(wayOf(index, u"rat")->state));
        QVERIFY(!index.isWord(wayOf(index, u"ra")->state));
    }

    // Every word has its place in the sorted list of distinct folded words as its number,
    // and the words with a prefix are the range from the number of the prefix's way, as
    // long as the words below its state.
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
        const WordIndex index(Animals);
        const std::optional<WordIndex::Way> way = wayOf(index, prefix);
        QVERIFY(way);
        QCOMPARE(way->number, std::uint32_t(first));
        QCOMPARE(index.wordsBelowEachState()[way->state], std::uint32_t(count));
    }

    // On a larger list with shared endings, odd units and repeats in other cases: each
    // distinct word its own number, its place in the sorted distinct words, the same
    // once stored and read back, and nothing else a number.
    void everyWordHasItsOwnNumber() {
        std::mt19937 random(18);
        const QString units = QStringLiteral("aeirstAE\u00e9.");
        QStringList entries;
        for (int i = 0; i < 3000; ++i) {
            QString word;
            const int length = 1 + static_cast<int>(random() % 9);
            for (int u = 0; u < length; ++u)
                word += units[static_cast<qsizetype>(random() % units.size())];
            entries << word << word + QStringLiteral("ing");
        }
        QStringList distinct;
        for (const QString& entry : entries)
            distinct << FoldForLookup(entry);
        std::sort(distinct.begin(), distinct.end(), [](const QString& a, const QString& b) {
            return std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), a.size()) <
                   std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), b.size());
        });
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        QVERIFY(distinct.size() < entries.size());

        const WordIndex index(entries);
        QCOMPARE(index.wordCount(), std::uint32_t(distinct.size()));
        QVERIFY(index.stateCount() < static_cast<std::size_t>(distinct.size()));
        const std::optional<WordIndex> read =
            WordIndex::fromStoredBytes(index.storedBytes(), index.summary());
        QVERIFY(read);
        QCOMPARE(read->stateCount(), index.stateCount());
        for (qsizetype i = 0; i < distinct.size(); ++i) {
            QCOMPARE(index.numberOf(distinct[i]), std::optional<std::uint32_t>(i));
            QCOMPARE(read->numberOf(distinct[i].toUpper()), std::optional<std::uint32_t>(i));
        }
        for (const QString& other : {QString(), QStringLiteral("ingi"), QStringLiteral("x"),
                                     QStringLiteral("aeirstaeirstaeirst")})
            QCOMPARE(index.numberOf(other), std::optional<std::uint32_t>());
    }

    // A list large enough to be built in parts side by side, and read back in parts: the
    // states below which two words or more go on are exactly those of the minimal automaton
    // as a plain prefix tree, merged by the endings below each node, gives them (an ending
    // of one word may stand more than once); and each word keeps its number.
    void largeListIsMinimalAndNumbered() {
        std::mt19937 random(3);
        const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz";
        const std::u16string endings[] = {u"", u"s", u"ing", u"ed", u"er", u"ers", u"\u00e9"};
        std::vector<std::u16string> words;
        for (int i = 0; i < 40000; ++i) {
            std::u16string stem;
            for (int u = 3 + static_cast<int>(random() % 5); u > 0; --u)
                stem.push_back(letters[random() % letters.size()]);
            for (int e = 0; e < 3; ++e)
                words.push_back(stem + endings[random() % std::size(endings)]);
        }
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        QStringList entries;
        for (const std::u16string& word : words)
            entries << QString::fromUtf16(word.data(), static_cast<qsizetype>(word.size()));
        std::shuffle(entries.begin(), entries.end(), random); // sorted again by the build

        // The prefix tree, then one number for each distinct node: whether a word ends
        // there and the numbers of its children by unit, children first.
        struct Node {
            bool final = false;
            std::map<char16_t, std::size_t> children;
        };
        std::vector<Node> tree(1);
        for (const std::u16string& word : words) {
            std::size_t node = 0;
            for (const char16_t unit : word) {
                const auto [child, added] = tree[node].children.try_emplace(unit, tree.size());
                if (added)
                    tree.emplace_back();
                node = child->second;
            }
            tree[node].final = true;
        }
        std::map<std::vector<std::size_t>, std::size_t> distinct;
        std::vector<std::size_t> classOf(tree.size());
        std::vector<std::size_t> wordsBelow(tree.size());
        std::vector<bool> ofWords; // by class: two words or more below it
        for (std::size_t node = tree.size(); node-- > 0;) {
            std::vector<std::size_t> key{tree[node].final ? 1u : 0u};
            wordsBelow[node] = tree[node].final ? 1 : 0;
            for (const auto& [unit, child] : tree[node].children) {
                key.push_back(unit);
                key.push_back(classOf[child]);
                wordsBelow[node] += wordsBelow[child];
            }
            const auto [found, added] = distinct.try_emplace(key, distinct.size());
            classOf[node] = found->second;
            if (added)
                ofWords.push_back(wordsBelow[node] >= 2);
        }
        const auto statesOfWords = [](const WordIndex& index) {
            const std::vector<std::uint32_t> below = index.wordsBelowEachState();
            std::size_t count = 0;
            for (const WordIndex::StateId state : index.states())
                count += below[state] >= 2 ? 1 : 0;
            return count;
        };

        const WordIndex index(entries);
        QCOMPARE(index.wordCount(), std::uint32_t(words.size()));
        QCOMPARE(statesOfWords(index),
                 std::size_t(std::count(ofWords.begin(), ofWords.end(), true)));
        QVERIFY(index.stateCount() < words.size());
        const std::optional<WordIndex> read =
            WordIndex::fromStoredBytes(index.storedBytes(), index.summary());
        QVERIFY(read);
        QVERIFY(read->stateCount() > std::size_t{2} << 14); // read in parts
        for (std::size_t i = 0; i < words.size(); ++i) {
            const QString word =
                QString::fromUtf16(words[i].data(), static_cast<qsizetype>(words[i].size()));
            QCOMPARE(index.numberOf(word), std::optional<std::uint32_t>(i));
            QCOMPARE(read->numberOf(word), std::optional<std::uint32_t>(i));
        }
    }

    void emptyListHasNoWords() {
        const WordIndex index{QStringList{}};
        QCOMPARE(index.wordCount(), 0u);
        QCOMPARE(index.numberOf(u"a"), std::optional<std::uint32_t>());
        const std::optional<WordIndex> read =
            WordIndex::fromStoredBytes(index.storedBytes(), index.summary());
        QVERIFY(read);
        QCOMPARE(read->wordCount(), 0u);
        // The empty entry is a word of its own.
        QCOMPARE(WordIndex(QStringList{"", "a"}).numberOf(u""), std::optional<std::uint32_t>(0));
    }

    // No bytes whatever in the records crash the reading or a walk: an index read from them
    // answers from inside them. (Those of a good index lead back, each edge to a state
    // before its own; the search's tests walk damaged ones.)
    void damagedStoredFormsStayInBounds() {
        const WordIndex index(Animals);
        const std::span<const std::byte> stored = index.storedBytes();
        const std::vector<std::byte> good(stored.begin(), stored.end());
        {
            const std::optional<WordIndex> read = WordIndex::fromStoredBytes(good, index.summary());
            QVERIFY(read);
            // Each edge leads back, but a chain letter's, to the next letter.
            for (const WordIndex::StateId state : read->states()) {
                for (WordIndex::EdgeId edge = 0; edge < read->edgesEnd(state); ++edge) {
                    const WordIndex::StateId next = read->along({state, 0}, edge).state;
                    QVERIFY(next < state || next == state + 1);
                }
            }
        }
        std::mt19937 random(7);
        int accepted = 0;
        for (int round = 0; round < 3000; ++round) {
            std::vector<std::byte> bytes = good;
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                bytes[random() % bytes.size()] ^=
                    std::byte{static_cast<unsigned char>(1u << (random() % 8))};
            const std::optional<WordIndex> read =
                WordIndex::fromStoredBytes(bytes, {1000, 9, false});
            if (!read)
                continue;
            ++accepted;
            const std::size_t bound = read->stateIdBound();
            std::vector<bool> met(bound, false);
            std::vector<WordIndex::StateId> pending{read->start().state};
            while (!pending.empty()) {
                const WordIndex::StateId state = pending.back();
                pending.pop_back();
                QVERIFY(state < bound);
                if (met[state])
                    continue;
                met[state] = true;
                for (WordIndex::EdgeId edge = 0; edge < read->edgesEnd(state); ++edge) {
                    WordIndex::Way found{state, 0};
                    (void)read->follow(found, read->unitOf(state, edge));
                    pending.push_back(read->along({state, 0}, edge).state);
                }
            }
            for (const WordIndex::StateId state : read->states())
                QVERIFY(state < bound);
            (void)read->contains(u"cats");
        }
        // Flips in the masks, which only a file's hashes guard, keep a readable form.
        QVERIFY(accepted > 0);
    }
};

QTEST_APPLESS_MAIN(TestWordNumbers)
#include "test_word_numbers.moc"
