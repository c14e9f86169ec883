// Keys, the search's result lists on small word lists, and playing a listed word.

#include "search/play_word.h"
#include "search/result_order.h"
#include "search/search_engine.h"
#include "search/search_key.h"
#include "search/word_lines.h"
#include "words/word_index.h"

#include <QTest>

#include <array>
#include <utility>

using namespace lexitile;

namespace {

// Both outputs of one run: the result list as text, header lines included, and the messages for
// refused keys in the order they came.
struct Search {
    QStringList lines;
    QStringList messages;
};

// Runs a single search over a fresh index, so no found word carries over between calls. The index
// is local and dies on return; the returned struct holds only string lists, so a caller can keep
// it.
Search runSearch(const QStringList& entries, const QString& rack, const QStringList& keys) {
    const WordIndex index(entries);
    Search search;
    // The callback appends to the same struct that receives the lines. The messages are complete
    // once SearchKeys has returned, as the lambda is handed over for this call alone.
    search.lines = SearchKeys(index, rack, keys,
                              [&search](const QString& text) { search.messages.append(text); });
    return search;
}

// Mixed case on purpose: the expected lines show these entries as CAT, ACT, AT and TA, whatever
// case the list used.
const QStringList catList{"cat", "Act", "AT", "ta"};

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    // A valid key is a digit, a capital letter and a digit, or exactly 000. Refused keys expect
    // limits of 0 and an untouched board letter.
    void parsesKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("board"); // "?" when the output is left untouched
        QTest::newRow("2F3") << "2F3" << true << 2 << 3 << "F";
        // The zero in the middle gives a space as board letter, meaning none. Both limits read 0,
        // yet they do not cap words under 000: listsWords finds the three-tile CAT there.
        QTest::newRow("000") << "000" << true << 0 << 0 << " ";
        QTest::newRow("0A0") << "0A0" << true << 0 << 0 << "A";
        QTest::newRow("9Z9") << "9Z9" << true << 9 << 9 << "Z";
        QTest::newRow("0T7") << "0T7" << true << 0 << 7 << "T";
        QTest::newRow("lower-case letter") << "2f3" << false << 0 << 0 << "?";
        QTest::newRow("two chars") << "2F" << false << 0 << 0 << "?";
        QTest::newRow("four chars") << "2F34" << false << 0 << 0 << "?";
        QTest::newRow("letters outside") << "A2B" << false << 0 << 0 << "?";
        QTest::newRow("letter first") << "F23" << false << 0 << 0 << "?";
        QTest::newRow("00") << "00" << false << 0 << 0 << "?";
        QTest::newRow("0 0") << "0 0" << false << 0 << 0 << "?";
        // Only 000 may have a digit in the middle, so 010 is refused although it is all digits.
        QTest::newRow("010") << "010" << false << 0 << 0 << "?";
        QTest::newRow("empty") << "" << false << 0 << 0 << "?";
    }
    void parsesKeys() {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(QString, board);
        // The outputs start at values that no row expects back for the limits: a refused key has
        // to set both to 0, and a 7 left over would fail. The question mark shows whether the
        // board letter was written.
        int leftLimit = 7;
        int rightLimit = 7;
        QChar boardLetter(u'?');
        QStringList messages;
        QCOMPARE(ParseKey(key, leftLimit, rightLimit, boardLetter,
                          [&messages](const QString& text) { messages.append(text); }),
                 valid);
        QCOMPARE(leftLimit, left);
        QCOMPARE(rightLimit, right);
        QCOMPARE(QString(boardLetter), board);
        // An empty key is refused without a message, so silence alone does not mean that a key was
        // valid; the return value tells.
        if (valid || key.isEmpty())
            QVERIFY(messages.isEmpty());
        else
            QCOMPARE(messages, QStringList{"Invalid \"Available Targets\" key: " + key});
    }

    void messageTextIsExact() {
        const QString fixed = InvalidKeyMessage("");
        // The 33 characters include the space after the colon, since the key is appended directly
        // to this text.
        QCOMPARE(fixed.size(), 33);
        QCOMPARE(fixed, QString::fromUtf8(R"(Invalid "Available Targets" key: )"));
    }

    void typedKeyCharsAndTrimming() {
        QCOMPARE(UpperCaseTypedKeyChar(u'f'), QChar(u'F'));
        QCOMPARE(UpperCaseTypedKeyChar(u'z'), QChar(u'Z'));
        QCOMPARE(UpperCaseTypedKeyChar(u'F'), QChar(u'F'));
        // Only a to z are raised. An accented letter and a control character such as backspace
        // come back unchanged, so the function can be given whatever character was typed.
        QCOMPARE(UpperCaseTypedKeyChar(u'\u00e9'), QChar(u'\u00e9'));
        QCOMPARE(UpperCaseTypedKeyChar(u'\b'), QChar(u'\b'));
        // Trimming takes control characters and spaces from both ends but keeps those inside. "0
        // 0" therefore stays three characters long and is refused as a key instead of turning into
        // 00.
        QCOMPARE(TrimControlAndSpace(" \t2F3\r\x01 "), QString("2F3"));
        QCOMPARE(TrimControlAndSpace("0 0"), QString("0 0"));
        QCOMPARE(TrimControlAndSpace(" \t "), QString());
        QCOMPARE(HeaderLine("2F3"), QString("== 2F3 =="));
    }

    void listsWords_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("rack");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CAT under 000")
            << catList << "CAT" << QStringList{"000"}
            << QStringList{"== 000 ==", "CAT (5)", "ACT (5)", "AT (2)", "TA (2)"};
        // A word is listed once per search, under the first key that finds it. CAT also fits 1A1,
        // but 000 has already listed it, so 1A1 keeps a bare header.
        QTest::newRow("000 then 1A1")
            << catList << "CAT" << QStringList{"000", "1A1"}
            << QStringList{"== 000 ==", "CAT (5)", "ACT (5)", "AT (2)", "TA (2)", "== 1A1 =="};
        // With the keys swapped, 1A1 takes CAT: C before the board's A, T after it. ACT would put
        // two tiles after the A where one is allowed. AT and TA would use a single rack tile, and
        // a listed word needs at least two, so they wait for 000.
        QTest::newRow("1A1 then 000")
            << catList << "CAT" << QStringList{"1A1", "000"}
            << QStringList{"== 1A1 ==", "CAT (5)", "== 000 ==", "ACT (5)", "AT (2)", "TA (2)"};
        // Zero on both sides leaves no room for a tile, so nothing can be formed around the A. The
        // header is listed all the same.
        QTest::newRow("0A0 finds nothing")
            << catList << "CAT" << QStringList{"0A0"} << QStringList{"== 0A0 =="};
        QTest::newRow("empty slots") << catList << "......." << QStringList{"000", "2F3"}
                                     << QStringList{"== 000 ==", "== 2F3 =="};
        QTest::newRow("one tile") << catList << "A" << QStringList{"000"}
                                  << QStringList{"== 000 =="};
        // A blank scores as the letter it stands for: TAT uses it for the second T and gets 1+1+1,
        // CAT uses it for C and gets 3+1+1. Words using three tiles come before those using two.
        QTest::newRow("blank scores its letter")
            << QStringList{"cat", "at", "ta", "cot", "ax", "tat"} << "AT " << QStringList{"000"}
            << QStringList{"== 000 ==", "TAT (3)", "CAT (5)", "AT (2)", "AX (9)", "TA (2)"};
        // The Q is on the board with nothing before it, and U plus two blanks fill the three
        // places after it. QUIT scores 10+1+1+1 and QUIZ 10+1+1+10.
        QTest::newRow("blanks and board letter")
            << QStringList{"quiz", "quit"} << "U  " << QStringList{"1Q3"}
            << QStringList{"== 1Q3 ==", "QUIT (13)", "QUIZ (22)"};
        QTest::newRow("lower-case list shows capitals")
            << QStringList{"zoo"} << "OO" << QStringList{"0Z2"}
            << QStringList{"== 0Z2 ==", "ZOO (12)"};
        // A dot in the rack matches only a dot in an entry and scores 0, so A. is worth 1. It does
        // not act as a blank: AB is not found.
        QTest::newRow("dot matches an entry with one")
            << QStringList{"a.", "ab"} << "A." << QStringList{"000"}
            << QStringList{"== 000 ==", "A. (1)"};
        // At most two blanks become letters; a further one can only match a space. AB C uses all
        // three blanks before the board's C and scores 1+3+0+3, while ABC needs just two. Under
        // 0C0 neither fits, as both have tiles before the C.
        QTest::newRow("third blank stays a space")
            << QStringList{"ab c", "abc"} << "   " << QStringList{"0C0", "3C0"}
            << QStringList{"== 0C0 ==", "== 3C0 ==", "AB C (7)", "ABC (7)"};
        // A blank may stand for the A that the tile before it holds when a third blank
        // stands as a space: "AB A" spells its first A with a blank and ends on the tile.
        QTest::newRow("letter tile before three blanks, entry with a space")
            << QStringList{"AB A", "AA", "ZZ "} << "A   " << QStringList{"000"}
            << QStringList{"== 000 ==", "AB A (5)", "ZZ  (20)", "AA (2)"};
        // SEE has its board E last: the place before the rack's E would leave a tile
        // after the board letter, which 2E0 does not allow.
        QTest::newRow("board letter after its own letter, at the only allowed place")
            << QStringList{"see", "ese"} << "SE" << QStringList{"2E0"}
            << QStringList{"== 2E0 ==", "SEE (3)", "ESE (3)"};
        // The header shows the trimmed key, and refused or blank keys leave no header behind.
        QTest::newRow("keys trimmed, bad ones skipped")
            << catList << "CAT" << QStringList{" \t000 ", "", "   ", "2f3", "zz"}
            << QStringList{"== 000 ==", "CAT (5)", "ACT (5)", "AT (2)", "TA (2)"};
        QTest::newRow("empty list") << QStringList{} << "CAT" << QStringList{"000", "1A1"}
                                    << QStringList{"== 000 ==", "== 1A1 =="};
    }
    void listsWords() {
        QFETCH(QStringList, entries);
        QFETCH(QString, rack);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, lines);
        QCOMPARE(runSearch(entries, rack, keys).lines, lines);
    }

    // A board letter outside "A".."Z" comes only from a caller, never from a key; the index
    // cannot tell where it stands below a node, so it is looked for in every entry.
    void boardLetterOutsideTheAlphabet() {
        const WordIndex index(QStringList{"a.b", "b.a", "ab", "ab."});
        for (const SelectionWalk walk : {SelectionWalk::Generator, SelectionWalk::Direct}) {
            WordSearch search(index, walk);
            // The KeyLine is built by hand and so bypasses ParseKey. A.B and B.A have one tile on
            // each side of the dot; AB has no dot, and AB. would put two tiles before it where the
            // limit is 1. The dot adds nothing to the score of 4.
            const SearchResults& results = search.search("AB", {KeyLine{"1.1", 1, 1, QChar(u'.')}});
            QCOMPARE(OrderedResultLines(results, ResultOrder::Found),
                     (QStringList{"== 1.1 ==", "A.B (4)", "B.A (4)"}));
        }
    }

    void invalidKeysGiveOneMessageEach() {
        // The message quotes the key after trimming, so " 0 0 " is reported as 0 0. The empty key
        // and the one of spaces are passed over silently.
        const Search search = runSearch(catList, "CAT", {"2f3", "", "000", " 0 0 ", "  "});
        QCOMPARE(search.messages, (QStringList{"Invalid \"Available Targets\" key: 2f3",
                                               "Invalid \"Available Targets\" key: 0 0"}));
    }

    void keyWithSmallLimitsCapsTheTilesUsed() {
        // Words of 6 and 7 rack tiles with an F would need more room than 2F3 gives.
        const QStringList entries{"FRETAIN", "RETAINF", "FRETAINS", "REFIT",
                                  "AFTER",   "FRATS",   "RAFTS"};
        // The limits apply to each side separately, not just to the sum. REFIT has two tiles
        // before the F and two after, and AFTER has one and three. FRATS uses only four tiles but
        // needs all of them after the F, one more than 3 allows.
        const Search search = runSearch(entries, "RETAINS", {"2F3"});
        QCOMPARE(search.lines, (QStringList{"== 2F3 ==", "REFIT (8)", "RAFTS (8)", "AFTER (8)"}));
    }

    void repeatedRackLettersListAWordOnce() {
        // Four equal tiles give many selections that spell EE or EEE, and each word still appears
        // once. Under 0B9 those two are already listed, so only BEE is new; the 9 is an upper
        // limit, not a number of tiles to use.
        const Search search = runSearch({"EE", "EEE", "BEE"}, "EEEE", {"000", "0B9"});
        QCOMPARE(search.lines,
                 (QStringList{"== 000 ==", "EEE (3)", "EE (2)", "== 0B9 ==", "BEE (5)"}));
    }

    // A search object's searches each start afresh: the words the last one found, under
    // another rack or other keys, are listed again, and a list moved into its index is
    // searched from the next search on.
    void eachSearchStartsAfresh() {
        WordIndex index(catList);
        WordSearch search(index);
        // Turns the results into lines at once, so the comparisons hold their own copy and do not
        // depend on a reference from an earlier search.
        const auto lines = [&search](const QString& rack, const QStringList& keys) {
            return OrderedResultLines(search.search(rack, keys, {}), ResultOrder::Found);
        };
        const QStringList cat{"== 000 ==", "CAT (5)", "ACT (5)", "AT (2)", "TA (2)"};
        QCOMPARE(lines("CAT", {"000"}), cat);
        QCOMPARE(lines("CAT", {"000"}), cat);
        // ACT has the board's C between the rack's A and T. The order under 000 now starts with TA
        // because it follows the rack, here TA instead of CAT.
        QCOMPARE(lines("TA", {"1C1", "000"}),
                 (QStringList{"== 1C1 ==", "ACT (5)", "== 000 ==", "TA (2)", "AT (2)"}));
        QCOMPARE(lines("CAT", {"000"}), cat);
        // Assigned in place: the search was built on this very object, so the index must stay
        // where it is and outlive the search while its contents change.
        index = WordIndex(QStringList{"tac", "at"});
        QCOMPARE(lines("CAT", {"000"}), (QStringList{"== 000 ==", "TAC (5)", "AT (2)"}));
    }

    // The found set's words given as text, or marked under another index, count as found
    // under the index it is bound to next.
    void foundWordsCarryOverToAnotherIndex() {
        // Filled before any index is bound, so these words exist only as text until bindTo matches
        // them with numbers.
        FoundWordSet found;
        found.insert(u"Cat");
        found.insert(u"DOG");
        const WordIndex first(QStringList{"act", "tac", "at"});
        found.bindTo(first);
        // The return value tells whether the word was new, so the same call a second time gives
        // false. Dereferencing numberOf needs the word to be in that index, as act is here.
        QVERIFY(found.insertNumberIfNew(*first.numberOf(u"act"), u"ACT"));
        QVERIFY(!found.insertNumberIfNew(*first.numberOf(u"act"), u"ACT"));
        const WordIndex index(catList);
        // Word numbers belong to one index. Rebinding has to translate the mark on ACT by its
        // text; keeping the bare number could mark a different word.
        found.bindTo(index);
        for (const char16_t* word : {u"cat", u"act"})
            QVERIFY(found.containsNumber(*index.numberOf(word)));
        for (const char16_t* word : {u"at", u"ta"})
            QVERIFY(!found.containsNumber(*index.numberOf(word)));
        // DOG is in neither index, so it has no number to be marked by, but it still counts. The
        // size of 3 is CAT, DOG and ACT, each once, whatever case it was given in.
        QVERIFY(found.contains(u"dog"));
        QCOMPARE(found.size(), 3);
        found.clear();
        QCOMPARE(found.size(), 0);
        QVERIFY(!found.contains(u"cat"));
    }

    // What the results tell of each word besides its line: where its board letter and the
    // letters of its first two blanks stand, and so the tiles it takes from the rack.
    void resultsTellEachWordsTiles_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("rack");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("boardAt");
        QTest::addColumn<int>("blank1At");
        QTest::addColumn<int>("blank2At");
        QTest::addColumn<QString>("tiles");
        QTest::newRow("letter tiles under 000") << catList << "TCA"
                                                << "000"
                                                << "CAT" << 5 << -1 << -1 << -1 << "CAT";
        QTest::newRow("board letter in the middle") << catList << "TC"
                                                    << "1A1"
                                                    << "CAT" << 5 << 1 << -1 << -1 << "CT";
        // Positions count from 0 within the word, and -1 means that there is none. In CAT the
        // board's A is at 1 and the blank stands for the T at 2, so the rack gives C and a blank.
        QTest::newRow("a blank for the last letter") << catList << "C "
                                                     << "1A1"
                                                     << "CAT" << 5 << 1 << 2 << -1 << "C ";
        QTest::newRow("two blanks before the board letter") << QStringList{"quiz"} << "  Z"
                                                            << "2I1"
                                                            << "QUIZ" << 22 << 2 << 0 << 1 << "  Z";
        QTest::newRow("board letter last, a blank first") << QStringList{"zax"} << " A"
                                                          << "2X0"
                                                          << "ZAX" << 19 << 2 << 0 << -1 << " A";
        // Only the first two blanks have a position. The third is the space at 2 in the word
        // itself, and tiles() still counts it, giving three blanks.
        QTest::newRow("a third blank stays a space") << QStringList{"ab c"} << "   "
                                                     << "3C0"
                                                     << "AB C" << 7 << 3 << 0 << 1 << "   ";
    }
    void resultsTellEachWordsTiles() {
        QFETCH(QStringList, entries);
        QFETCH(QString, rack);
        QFETCH(QString, key);
        QFETCH(QString, word);
        QFETCH(int, score);
        QFETCH(int, boardAt);
        QFETCH(int, blank1At);
        QFETCH(int, blank2At);
        QFETCH(QString, tiles);
        const WordIndex index(entries);
        WordSearch search(index);
        const SearchResults& results = search.search(rack, {key}, {});
        QCOMPARE(results.keyCount(), 1);
        QCOMPARE(results.key(0), key);
        // Scans the words of the one key. The end test comes first, so word() is not called past
        // the last word; the check after the loop then reports a missing word before it is read.
        qsizetype at = results.firstWord(0);
        while (at < results.endWord(0) && results.word(at).text != word)
            ++at;
        QVERIFY2(at < results.endWord(0), qPrintable(word));
        const SearchResults::Word found = results.word(at);
        QCOMPARE(found.score, score);
        QCOMPARE(found.boardLetterAt, boardAt);
        QCOMPARE(found.blankLettersAt, (std::array<int, 2>{blank1At, blank2At}));
        QCOMPARE(found.tiles(), tiles);
    }

    // Each key's words are counted apart, and a key that finds nothing has its place.
    void resultsCountEachKeysWords() {
        const WordIndex index(catList);
        WordSearch search(index);
        // The refused 2f3 takes no place, so key numbers follow the accepted keys: 0Q0 is 1 and
        // 000 is 2. CAT counts under 1A1 only, which leaves ACT, AT and TA for 000.
        const SearchResults& results = search.search("CAT", {"1A1", "2f3", "0Q0", "000"}, {});
        QCOMPARE(results.keyCount(), 3);
        QCOMPARE(results.wordCount(), 4);
        const std::array<std::pair<const char*, int>, 3> keys{{{"1A1", 1}, {"0Q0", 0}, {"000", 3}}};
        for (qsizetype k = 0; k < 3; ++k) {
            QCOMPARE(results.key(k), QString(keys[std::size_t(k)].first));
            QCOMPARE(results.wordCount(k), keys[std::size_t(k)].second);
        }
        QCOMPARE(results.word(results.firstWord(2)).text, u"ACT");
    }

    void allTileLetters() {
        // Empty text passes, as it holds no wrong character. Code that needs an actual word has to
        // test for emptiness itself.
        QVERIFY(AllTileLetters(u""));
        QVERIFY(AllTileLetters(u"CAT"));
        QVERIFY(AllTileLetters(u"C T"));
        QVERIFY(!AllTileLetters(u"Cat"));
        QVERIFY(!AllTileLetters(u"CAT (5)"));
        QVERIFY(!AllTileLetters(u"== 000 =="));
        // A dot can stand in a rack as an empty slot, but it is not a tile letter.
        QVERIFY(!AllTileLetters(u"A."));
    }

    void playsWords_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("rack");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("after");
        // The kinds travel as int, a type that QTest can already store in a column and compare.
        const int nothing = int(PlayResult::Kind::Nothing);
        const int played = int(PlayResult::Kind::Played);
        const int missing = int(PlayResult::Kind::MissingBlank);
        const QStringList crossing{"== 000 ==", "ACT (5)", "== 1A1 ==", "CAT (5)", ""};
        // The nearest header above the line names the board letter. CAT under 1A1 takes only C and
        // T from the rack, and the A stays on the board.
        QTest::newRow("board letter stays") << crossing << 3 << "CTXE" << played << "XE";
        QTest::newRow("blank covers a missing letter")
            << QStringList{"== 000 ==", "CAT (5)"} << 1 << "CT E" << played << "E";
        // Just one A of BANAL comes from the board. The other is taken from the rack with B, N and
        // L, so one of the rack's two A tiles remains.
        QTest::newRow("one A is the board letter")
            << QStringList{"== 1A3 ==", "BANAL (7)"} << 1 << "BNAAL.." << played << "A..";
        QTest::newRow("nearest header counts") << crossing << 1 << "CATS" << played << "S";
        QTest::newRow("header line") << crossing << 2 << "CTXE" << nothing << "CTXE";
        QTest::newRow("empty line") << crossing << 4 << "CTXE" << nothing << "CTXE";
        QTest::newRow("start-up text")
            << QStringList{"Search results ", "display here."} << 0 << "CAT" << nothing << "CAT";
        QTest::newRow("start-up text line 2")
            << QStringList{"Search results ", "display here."} << 1 << "CAT" << nothing << "CAT";
        // Only headers above the line count; the one below it does not make the word playable.
        QTest::newRow("no header above")
            << QStringList{"", "CAT (5)", "== 000 =="} << 1 << "CAT" << nothing << "CAT";
        QTest::newRow("line out of range") << crossing << 9 << "CAT" << nothing << "CAT";
        QTest::newRow("typed word without score")
            << QStringList{"== 000 ==", "  TA  "} << 1 << "TAX" << played << "X";
        // Q and U take their tiles and the blank covers I, which leaves nothing for Z. The
        // returned rack has already lost those three tiles, so a caller must check the kind before
        // using it.
        QTest::newRow("missing blank keeps partial rack")
            << QStringList{"== 000 ==", "QUIZ (22)"} << 1 << "U Q." << missing << ".";
        // A line starting with an equals sign counts as a header even when it is too short to hold
        // a board letter; all of CAT then comes from the rack.
        QTest::newRow("short header names no board letter")
            << QStringList{"=A", "CAT (5)"} << 1 << "CATS" << played << "S";
    }
    void playsWords() {
        QFETCH(QStringList, lines);
        QFETCH(int, line);
        QFETCH(QString, rack);
        QFETCH(int, kind);
        QFETCH(QString, after);
        // The new rack comes back in the result, and for Nothing it equals the rack passed in.
        const PlayResult result = PlayWordFromLine(lines, line, rack);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.rack, after);
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
