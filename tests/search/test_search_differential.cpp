// The engine against the plain step-by-step search on seeded random cases: racks with
// blanks, dots, doubled and odd characters; keys valid, invalid and blank; small word lists
// with mixed case, repeats, spaces, dots and letters beyond ASCII.

#include "oracle.h"

#include "search/search_engine.h"
#include "words/word_index.h"

#include <QTest>

#include <optional>
#include <random>

using namespace lexitile;

namespace {

// Characters that racks and lists share: a few common letters, so that words are found,
// and some that fold in interesting ways (é/É, ß/ẞ, the dotted and dotless i, a letter
// beyond the Basic Multilingual Plane and its lower case as surrogate pairs).
const QString kRackLetters = QStringLiteral("AEIRSTNCQZ");
const QString kOddChars = QString::fromUtf8("aeé\u00C9\u00DF\u1E9E\u0130\u0131.");
const QString kDeseretUpper = QString::fromUcs4(U"\U00010400");
const QString kDeseretLower = QString::fromUcs4(U"\U00010428");

class CaseMaker {
public:
    explicit CaseMaker(unsigned seed) : m_random(seed) {}

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }
    QChar pick(const QString& from) { return from[below(static_cast<int>(from.size()))]; }

    QString rack(int length, int blanks) {
        QString rack;
        for (int i = 0; i < length - blanks; ++i) {
            if (!rack.isEmpty() && chance(20))
                rack.append(rack[below(static_cast<int>(rack.size()))]); // a doubled letter
            else if (chance(12))
                rack.append(pick(kOddChars));
            else
                rack.append(pick(kRackLetters));
        }
        if (length - blanks >= 2 && chance(10))
            rack.replace(0, 2, chance(50) ? kDeseretUpper : kDeseretLower);
        for (int b = 0; b < blanks; ++b)
            rack.insert(below(static_cast<int>(rack.size()) + 1), QChar(u' '));
        return rack;
    }

    // A word the rack might spell: some of its characters in some order, maybe with the
    // board letter, blanks replaced by letters (a third one stays a space), case mixed.
    QString wordFrom(const QString& rack, QChar board, int longest) {
        QString chars = rack;
        std::shuffle(chars.begin(), chars.end(), m_random);
        const int wanted = std::min<int>(2 + below(std::max(1, longest - 1)), chars.size());
        QString word = chars.left(wanted);
        if (chance(60))
            word.insert(below(static_cast<int>(word.size()) + 1), board);
        word = word.left(longest);
        int blanks = 0;
        for (QChar& c : word) {
            if (c == u' ' && blanks++ < 2)
                c = QChar(u'A' + below(26));
            if (chance(25))
                c = c.toLower();
        }
        return word;
    }

    QString randomEntry(int longest) {
        QString word;
        const int length = below(longest + 1);
        for (int i = 0; i < length; ++i) {
            const int kind = below(20);
            if (kind == 0)
                word.append(u' ');
            else if (kind == 1)
                word.append(pick(kOddChars));
            else
                word.append(chance(40) ? pick(kRackLetters).toLower() : pick(kRackLetters));
        }
        return word;
    }

    QStringList wordList(const QString& rack, const QString& boards, int longest) {
        QStringList entries;
        const int count = 3 + below(40);
        for (int i = 0; i < count; ++i) {
            if (!entries.isEmpty() && chance(8))
                entries.append(entries[below(static_cast<int>(entries.size()))]); // a repeat
            else if (chance(60) && !rack.isEmpty())
                entries.append(wordFrom(rack, pick(boards), longest));
            else
                entries.append(randomEntry(longest));
        }
        return entries;
    }

    // Letter tiles first, then three or four blanks mixed in: a blank may then stand for
    // a letter that a tile before it holds while a later blank stays a space.
    QString spacedRack() {
        QString rack;
        const int letters = 1 + below(2);
        for (int i = 0; i < letters; ++i)
            rack.append(chance(30) && !rack.isEmpty() ? rack[0] : pick(kRackLetters));
        const int blanks = letters == 1 && chance(30) ? 4 : 3; // five characters at most
        for (int b = 0; b < blanks; ++b)
            rack.insert(1 + below(static_cast<int>(rack.size())), QChar(u' '));
        return rack;
    }

    // Entries the spaced rack can spell: its characters in some order, the first two
    // blanks standing for letters, often the rack's own, and the rest left as spaces.
    QStringList spacedWordList(const QString& rack, QChar board) {
        QStringList entries;
        const int count = 2 + below(8);
        for (int i = 0; i < count; ++i) {
            QString chars = rack;
            std::shuffle(chars.begin(), chars.end(), m_random);
            QString word = chars.left(2 + below(static_cast<int>(chars.size()) - 1));
            if (chance(40))
                word.insert(below(static_cast<int>(word.size()) + 1), board);
            int blanks = 0;
            for (QChar& c : word) {
                if (c == u' ' && blanks++ < 2)
                    c = chance(60) ? pick(QString(rack).remove(u' ') + board)
                                   : QChar(u'A' + below(26));
            }
            entries.append(chance(20) ? word.toLower() : word);
        }
        entries.append(randomEntry(4));
        return entries;
    }

    QStringList keys(QString& boards) {
        static const QStringList invalid{"2f3", "00", "0 0", "2F34", "A2B", "F23", "x"};
        QStringList keys;
        const int count = 1 + below(4);
        for (int i = 0; i < count; ++i) {
            const int kind = below(10);
            if (kind < 2) {
                keys.append(chance(30) ? " 000\t" : "000");
            } else if (kind < 8) {
                const QChar board = chance(70) ? pick(kRackLetters) : QChar(u'A' + below(26));
                boards.append(board);
                keys.append(QString::number(below(10)) + board + QString::number(below(10)));
            } else if (kind < 9) {
                keys.append(invalid[below(static_cast<int>(invalid.size()))]);
            } else {
                keys.append(chance(50) ? "" : "  ");
            }
        }
        return keys;
    }

private:
    std::mt19937 m_random;
};

// Upper bound of the candidates the plain search builds for one key.
double plainCost(int n, int blanks, int longest) {
    double total = 0;
    double selections = 1;
    for (int r = 1; r <= std::min(n, longest); ++r) {
        selections *= n - r + 1;
        if (r >= 2)
            total += selections * (r + 1);
    }
    return total * (blanks == 0 ? 1 : blanks == 1 ? 26 : 676);
}

} // namespace

class TestSearchDifferential : public QObject {
    Q_OBJECT

private slots:
    void engineMatchesPlainSearch_data() {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed = 1; seed <= 400; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void engineMatchesPlainSearch() {
        QFETCH(unsigned, seed);
        CaseMaker make(seed);
        int length = make.below(13);
        const int blanks = std::min(length, make.below(4));
        // Long entries make long racks costly for the plain search: keep it to a budget.
        int longest = 2 + make.below(7);
        while (longest > 2 && plainCost(length, blanks, longest) > 30000)
            --longest;
        while (plainCost(length, blanks, longest) > 30000)
            --length;

        QString boards;
        const QStringList keys = make.keys(boards);
        const QString rack = make.rack(length, std::min(blanks, length));
        const QStringList entries = make.wordList(rack, boards + "AE", longest);

        QStringList plainMessages;
        const QStringList plainLines = oracle::SearchKeys(
            oracle::SortedWordList(entries), rack, keys,
            [&plainMessages](const QString& text) { plainMessages.append(text); });
        const WordIndex index(entries);
        const QString context = QStringLiteral("rack \"%1\" keys %2 list %3")
                                    .arg(rack, keys.join('|'), entries.join('|'));
        // Both ways of walking the selections, whatever the rack's length, and the way the
        // engine picks by the rack.
        for (const SelectionWalk walk :
             {SelectionWalk::Generator, SelectionWalk::Direct, SelectionWalk::Automatic}) {
            QStringList engineMessages;
            const QStringList engineLines = SearchKeys(
                index, rack, keys,
                [&engineMessages](const QString& text) { engineMessages.append(text); }, walk);
            QVERIFY2(engineLines == plainLines,
                     qPrintable(context + "\nengine: " + engineLines.join('|') +
                                "\nplain:  " + plainLines.join('|')));
            QCOMPARE(engineMessages, plainMessages);
        }
    }

    // Three or more blanks and entries holding a space: the third blank is left a space,
    // so the blanks before it may not be traded for the rack's letter tiles.
    void spacedEntriesMatchPlainSearch_data() {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed = 1; seed <= 150; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void spacedEntriesMatchPlainSearch() {
        QFETCH(unsigned, seed);
        CaseMaker make(seed);
        const QString rack = make.spacedRack();
        const QChar board = make.pick(kRackLetters);
        const QStringList keys{make.chance(60) ? QStringLiteral("000")
                                               : QStringLiteral("1%12").arg(board)};
        const QStringList entries = make.spacedWordList(rack, board);
        const QStringList plainLines =
            oracle::SearchKeys(oracle::SortedWordList(entries), rack, keys, {});
        const WordIndex index(entries);
        for (const SelectionWalk walk :
             {SelectionWalk::Generator, SelectionWalk::Direct, SelectionWalk::Automatic}) {
            const QStringList engineLines = SearchKeys(index, rack, keys, {}, walk);
            QVERIFY2(engineLines == plainLines,
                     qPrintable(QStringLiteral("rack \"%1\" key %2 list %3\nengine: %4\nplain:  %5")
                                    .arg(rack, keys.join('|'), entries.join('|'),
                                         engineLines.join('|'), plainLines.join('|'))));
        }
    }

    // Entries whose endings hold units that are no letters (digits, apostrophes, hyphens,
    // accented letters, a unit above U+FFFF as its two units), one word's alone or shared,
    // shorter and longer than a chain holds, and found through the index as built and as
    // read back from its stored form.
    void nonLetterEndingsMatchPlainSearch_data() {
        QTest::addColumn<QString>("rack");
        QTest::newRow("digits") << QStringLiteral("R2D2AE4");
        QTest::newRow("digits and a blank") << QStringLiteral("X4B2 3");
        QTest::newRow("apostrophes") << QStringLiteral("O'CLK'C");
        QTest::newRow("hyphens") << QStringLiteral("RE-ACTY");
        QTest::newRow("accented letters") << QString::fromUtf8("CAFÉSNÏ");
        QTest::newRow("a unit above U+FFFF") << QString::fromUcs4(U"SMILE😀A");
        QTest::newRow("the long ending's units") << QString::fromUtf8("É1É1AB");
    }
    void nonLetterEndingsMatchPlainSearch() {
        QFETCH(QString, rack);
        const QString smile = QString::fromUcs4(U"😀");
        const QString longEnding = QString::fromUtf8("é1").repeated(30);
        const QStringList entries{"r2d2",
                                  "ar2d2",
                                  "er2d2",
                                  "c3po",
                                  "4x4",
                                  "b2b",
                                  "x4",
                                  "abc123",
                                  "o'clock",
                                  "clock'",
                                  "lock'c",
                                  "re-act",
                                  "react",
                                  "x-ray",
                                  QString::fromUtf8("café"),
                                  QString::fromUtf8("cafés"),
                                  QString::fromUtf8("naïve"),
                                  QString::fromUtf8("ïc"),
                                  "smile" + smile,
                                  smile + "a",
                                  "a" + smile + "e",
                                  "a" + longEnding,
                                  "b" + longEnding,
                                  QString::fromUtf8("é1é1"),
                                  QString::fromUtf8("aé1"),
                                  "ice cream"};
        const QStringList keys{"000", "1A2", "2E9", "1R1"};
        const QStringList plainLines =
            oracle::SearchKeys(oracle::SortedWordList(entries), rack, keys, {});
        const WordIndex built(entries);
        const std::optional<WordIndex> read =
            WordIndex::fromStoredBytes(built.storedBytes(), built.summary());
        QVERIFY(read);
        QVERIFY(plainLines.size() > keys.size()); // some word is found
        for (const WordIndex* index : {&built, &*read}) {
            for (const SelectionWalk walk :
                 {SelectionWalk::Generator, SelectionWalk::Direct, SelectionWalk::Automatic})
                QCOMPARE(SearchKeys(*index, rack, keys, {}, walk), plainLines);
            for (const QString& entry : entries)
                QVERIFY2(index->contains(entry), qPrintable(entry));
        }
    }

    // Racks and lists built so that every path of the walk is taken: surrogate pairs split
    // and joined by the selection order, blanks next to them, and the board letter between.
    void surrogatesFoldAsTheWholeCandidate() {
        const QString high = kDeseretUpper.left(1);
        const QString low = kDeseretUpper.mid(1);
        const QStringList entries{kDeseretLower + "a", "a" + kDeseretLower, high + "b",
                                  low + high,          kDeseretLower + "x", "q" + high};
        const QStringList keys{"000", "1B1", "0Q1", "9X9"};
        for (const QString& rack : {high + low + "A", "A" + low + high, high + " " + low,
                                    high + "B" + low, low + " " + high}) {
            const WordIndex index(entries);
            const QStringList plainLines =
                oracle::SearchKeys(oracle::SortedWordList(entries), rack, keys, {});
            for (const SelectionWalk walk :
                 {SelectionWalk::Generator, SelectionWalk::Direct, SelectionWalk::Automatic}) {
                QCOMPARE(SearchKeys(index, rack, keys, {}, walk), plainLines);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSearchDifferential)
#include "test_search_differential.moc"
