// Reading the word list: splitting, decoding, failures, and the folded index built on it.

#include "search/found_word_set.h"
#include "words/word_index.h"
#include "words/word_list.h"
#include "words/word_list_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lexitile;

// Follows a word list from its bytes on disk to the index built from it, and the choice of the
// file it is read from. Many tests write a list into the shared folder m_dir with writeFile, take
// it through load and compare the result with holdsExactly; others call the splitting, decoding,
// reading or lookup functions directly. Qt Test runs a slot once for each row that the slot of the
// same name ending in _data adds. Some tests change state of the whole process, such as
// environment variables, the current folder or the default locale, which outlives a test unless it
// is put back.
class TestWordList : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, so files stay from test to test and from row to row. A row
    // that writes a name again replaces the content, as WriteOnly truncates.
    QTemporaryDir m_dir;

    // The QFile closes as it goes out of scope, which flushes the bytes, so the caller can read
    // the returned path at once.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // QVERIFY returns without a value and so cannot stand in a function that returns a path;
        // qFatal ends the run instead.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        return path;
    }

    // An empty cacheFolder is what keeps no index, so rows that reuse a file name do not depend on
    // one another.
    static WordIndexOptions noCache() {
        WordIndexOptions options;
        options.cacheFolder.clear();
        return options;
    }

    // The list at path loaded as both programs load it, keeping no index.
    static WordIndexLoad load(const QString& path) { return LoadWordIndex(path, noCache()); }

    // True when index holds exactly entries: as many, repeats counted, and each of them.
    static bool holdsExactly(const WordIndex& index, const QStringList& entries) {
        // The count catches entries too many, the lookups those missing. contains folds case, so a
        // difference in case alone is not seen here; splitsLines compares the exact text.
        return index.entryCount() == entries.size() &&
               std::all_of(entries.begin(), entries.end(),
                           [&index](const QString& entry) { return index.contains(entry); });
    }

private slots:
    // A line end closes a line and does not open another, so the number of entries is the number
    // of line ends, plus one if text follows the last of them.
    void splitsLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("LF") << "A\nB\nC\n" << abc;
        QTest::newRow("CRLF") << "A\r\nB\r\nC\r\n" << abc;
        QTest::newRow("CR") << "A\rB\rC\r" << abc;
        QTest::newRow("mixed ends") << "A\r\nB\rC\n" << abc;
        QTest::newRow("last line without end") << "A\nB\nC" << abc;
        QTest::newRow("empty lines stay")
            << "A\n\nB\r\n\r\nC" << QStringList{"A", "", "B", "", "C"};
        // Just CR followed by LF counts as one end. Here LF closes "A", CR closes an empty line,
        // and "B" is left: three entries.
        QTest::newRow("LF CR is two ends") << "A\n\rB" << QStringList{"A", "", "B"};
        QTest::newRow("leading empty line") << "\nA" << QStringList{"", "A"};
        // The NUL is added as a QChar because a string literal converted to QString would itself
        // stop there.
        QTest::newRow("NUL ends the text")
            << QString("A\nB") + QChar(0) + "C\nD" << QStringList{"A", "B"};
        // Nothing stands between the line end and the NUL, so no empty entry arises, just as when
        // the text stops after a line end.
        QTest::newRow("NUL right after an end")
            << QString("A\n") + QChar(0) + "B" << QStringList{"A"};
        // Splitting neither trims, folds nor removes repeats; case is folded later, for the index.
        QTest::newRow("repeats and case kept")
            << "cat\nCat\ncat\n CAT " << QStringList{"cat", "Cat", "cat", " CAT "};
        QTest::newRow("empty text") << "" << QStringList{};
        // One end closes one empty line, so this gives one empty entry where the empty text gives
        // none.
        QTest::newRow("one line end") << "\n" << QStringList{""};
    }
    void splitsLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QCOMPARE(SplitWordListText(text), entries);
    }

    // The three rows hold the same four entries, the empty line among them; the CR row also leaves
    // its last line without an end.
    void loadsFileInEachLineEndStyle_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF") << QByteArray("aa\naah\n\nzyzzyva\n");
        QTest::newRow("CRLF") << QByteArray("aa\r\naah\r\n\r\nzyzzyva\r\n");
        QTest::newRow("CR") << QByteArray("aa\raah\r\rzyzzyva");
    }
    void loadsFileInEachLineEndStyle() {
        QFETCH(QByteArray, bytes);
        const WordIndexLoad loaded = load(writeFile("styles.txt", bytes));
        QVERIFY(loaded.ok);
        QVERIFY(loaded.errorText.isEmpty());
        QVERIFY(holdsExactly(loaded.index, {"aa", "aah", "", "zyzzyva"}));
        QVERIFY(!loaded.index.contains(u"aaah"));
    }

    // The length 11 is given because QByteArray would otherwise stop at the NUL; it reaches up to
    // 0xFE. If the tail were decoded too, its bytes would turn the whole text into Latin-1, and
    // the two bytes of "é" would become two characters.
    void nulInFileEndsTheText() {
        // The bytes after the NUL are not valid UTF-8; they must not change the decoding.
        const WordIndexLoad loaded =
            load(writeFile("nul.txt", QByteArray("caf\xc3\xa9\nab\0\xff\xfe\n", 11)));
        QVERIFY(loaded.ok);
        QVERIFY(holdsExactly(loaded.index, {QString::fromUtf8("café"), "ab"}));
    }

    void emptyFileLoadsNoEntries() {
        const WordIndexLoad loaded = load(writeFile("empty.txt", {}));
        QVERIFY(loaded.ok);
        QCOMPARE(loaded.index.entryCount(), 0);
        // The start state is there even with no words, so a walk has a place to begin.
        QCOMPARE(loaded.index.stateCount(), std::size_t{1});
        QCOMPARE(loaded.index.wordCount(), 0u);
    }

    // Files of /proc tell a size of 0, yet have content: it is read to its end.
    void fileWithoutASizeIsReadToItsEnd() {
        // Makes sure the file really reports no size, without which the test would prove nothing.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/self/comm")).size(), 0);
        const WordIndexLoad loaded = load(QStringLiteral("/proc/self/comm"));
        QVERIFY2(loaded.ok, qPrintable(loaded.errorText));
        QCOMPARE(loaded.index.entryCount(), 1);
        // The kernel gives the process name, cut to 15 bytes, and a newline. The 14 characters of
        // test_word_list fit, but an executable of another name would fail here. The capitals
        // match because lookups fold case.
        QVERIFY(loaded.index.contains(u"TEST_WORD_LIST"));
    }

    void decodesUtf8AndFallsBackToLatin1() {
        QCOMPARE(DecodeWordListBytes("caf\xc3\xa9"), QString::fromUtf8("café"));
        // 0xE9 alone is not UTF-8, so the whole text is read as Latin-1.
        QCOMPARE(DecodeWordListBytes("caf\xc3\xa9\ncaf\xe9"),
                 QString::fromLatin1("caf\xc3\xa9\ncaf\xe9"));
        // 0xEF would open a three-byte sequence in UTF-8, but "v" cannot continue it, so the text
        // is read as Latin-1, where 0xEF is "ï".
        const WordIndexLoad loaded = load(writeFile("latin1.txt", "na\xefve\n"));
        QVERIFY(loaded.ok);
        QVERIFY(holdsExactly(loaded.index, {QString::fromUtf8("naïve")}));
    }

    // Byte order marks: UTF-16 in either order, and a UTF-8 mark that never reaches the
    // first word, whatever the rest decodes as.
    void byteOrderMarks_data() {
        // The literals are split after the mark because a hex escape takes in every hex digit that
        // follows: "\xFEc" would be one escape. Those with NUL bytes need their length: 2 bytes of
        // mark and 9 units of 2 bytes make the 20 of the first row.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("UTF-16 little end first")
            << QByteArray("\xFF\xFE"
                          "c\0a\0t\0\n\0\xE9\0t\0\xE9\0\r\0\n\0",
                          20)
            << QStringList{"cat", "\u00E9t\u00E9"};
        // The last unit, 01 31, has a high byte that is not zero, so swapped bytes would show as
        // another character (U+3101) and not just as a stray NUL.
        QTest::newRow("UTF-16 big end first") << QByteArray("\xFE\xFF"
                                                            "\0c\0a\0t\0\r\0d\x01\x31",
                                                            14)
                                              << QStringList{"cat", "d\u0131"};
        // Only a unit that is zero as a whole ends the text. The zero high byte of "a" must not,
        // or nothing but "a" would be left.
        QTest::newRow("UTF-16 up to a NUL") << QByteArray("\xFF\xFE"
                                                          "a\0b\0\n\0\0\0z\0",
                                                          12)
                                            << QStringList{"ab"};
        QTest::newRow("UTF-8 mark, UTF-8 text") << QByteArray("\xEF\xBB\xBF"
                                                              "caf\xC3\xA9\nzoo")
                                                << QStringList{"caf\u00E9", "zoo"};
        // 0xE9 before a line end is not valid UTF-8, so the rest falls back to Latin-1. The mark
        // has to go first, or its three bytes would become characters at the head of "café".
        QTest::newRow("UTF-8 mark, Latin-1 text") << QByteArray("\xEF\xBB\xBF"
                                                                "caf\xE9\nzoo")
                                                  << QStringList{"caf\u00E9", "zoo"};
        // The second mark is ordinary text and stays as U+FEFF in front of "ab".
        QTest::newRow("only the first mark is dropped")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "ab")
            << QStringList{QChar(0xFEFF) + QString("ab")};
        // Away from the start, FF FE has no meaning as a mark. The bytes are not valid UTF-8
        // either, so they are read as the Latin-1 characters "ÿþ".
        QTest::newRow("UTF-16 mark past the start is text")
            << QByteArray("ab\n\xFF\xFE") << QStringList{"ab", "\u00FF\u00FE"};
    }
    void byteOrderMarks() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        const WordIndexLoad loaded = load(writeFile("marked.txt", bytes));
        QVERIFY(loaded.ok);
        QVERIFY2(holdsExactly(loaded.index, entries), qPrintable(entries.join('|')));
    }

    // A list longer than the limit is refused before a byte is read, naming the path, the
    // size and the limit; one of exactly the limit loads.
    void listOverTheLimitIsRefused() {
        const QString path = m_dir.filePath("huge.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(WordListByteLimit + 1)); // sparse: costs no disk
        file.close();
        // The numbers are written out, not taken from WordListByteLimit, so a change of the limit
        // must be made here too: 64 * 1024 * 1024 = 67108864, and the file is one byte longer.
        const QString expected =
            QStringLiteral(
                "Cannot read the word list \"%1\": the file is 67108865 bytes long, over the limit "
                "of 67108864 bytes (64 MiB)")
                .arg(path);
        const WordIndexLoad index = load(path);
        QVERIFY(!index.ok);
        QCOMPARE(index.errorText, expected);
        QCOMPARE(index.index.entryCount(), 0);

        // Cutting the same file by one byte brings it to the limit exactly, which must still be
        // read. ReadWordListFile is called alone, so no index is built from the 64 MiB of NUL
        // bytes.
        QVERIFY(QFile::resize(path, WordListByteLimit));
        const WordListBytes read = ReadWordListFile(path);
        QVERIFY2(read.ok, qPrintable(read.errorText));
        QCOMPARE(read.bytes.size(), WordListByteLimit);
    }

    // The file is read as it was when opened: one that grows while it is read (a download
    // still running) is read no further than its size then, one that shrinks up to where
    // it now ends. The progress report runs between the pieces read, so it changes the
    // file at a known point.
    void fileChangingWhileReadIsBounded_data() {
        // Both columns count MiB; the file starts at 3.
        QTest::addColumn<qint64>("changeTo");
        QTest::addColumn<qint64>("expectedSize");
        QTest::newRow("grows") << qint64{9} << qint64{3};
        QTest::newRow("shrinks") << qint64{1} << qint64{1};
    }
    void fileChangingWhileReadIsBounded() {
        QFETCH(qint64, changeTo);
        QFETCH(qint64, expectedSize);
        constexpr qint64 MiB = qint64{1} << 20;
        // Counting numbers make the content differ from place to place, so a piece read twice or
        // left out would show in the comparison below. A repeated pattern could hide it.
        QByteArray bytes;
        for (int i = 0; bytes.size() < 3 * MiB; ++i)
            bytes += QByteArray::number(i) + '\n';
        bytes.truncate(3 * MiB);
        const QString path = writeFile("changing.txt", bytes);
        int reports = 0;
        // Only the first report changes the file, by resizing it in place, so the reader's open
        // file sees the change. For the row "shrinks" that report must come with no more than 1
        // MiB read, or more than the expected bytes would already be in hand.
        const ProgressReport change = [&](double) {
            if (reports++ == 0)
                QVERIFY(QFile::resize(path, changeTo * MiB));
        };
        const WordListBytes read = ReadWordListFile(path, ProgressStretch(&change, 0, 1));
        QVERIFY2(read.ok, qPrintable(read.errorText));
        // size stays the one found on opening, even when fewer bytes could be read; the length of
        // bytes tells what was.
        QCOMPARE(read.size, 3 * MiB);
        QCOMPARE(read.bytes.size(), expectedSize * MiB);
        QVERIFY(read.bytes == bytes.first(expectedSize * MiB));
    }

    void failuresNameThePathAndTheReason_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "no-such-list.txt"
                                 << "No such file or directory";
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        // A plain open of a pipe for reading waits for a writer, and none ever comes here, so a
        // loader that waited would hang this row instead of failing it.
        QTest::newRow("pipe") << "pipe"
                              << "not a regular file";
        QTest::newRow("missing folder") << "no-such-folder/Allwords.txt"
                                        << "No such file or directory";
    }
    void failuresNameThePathAndTheReason() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QDir(m_dir.path()).mkpath("folder");
        const QString pipePath = m_dir.filePath("pipe");
        // The rows share m_dir, and mkfifo fails on a path that exists, so the pipe is made just
        // once.
        if (!QFile::exists(pipePath))
            QCOMPARE(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);

        // A relative path is reported in full.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // This sets the current folder for the whole process, and it is not set back afterwards.
        const WordIndexLoad loaded = load(name);
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.index.entryCount(), 0);
        QVERIFY2(loaded.errorText.contains(m_dir.filePath(name)), qPrintable(loaded.errorText));
        QVERIFY2(loaded.errorText.contains(reason), qPrintable(loaded.errorText));
    }

    // The player's own list, in the user's data folder, comes before the one beside the
    // program; a relative $XDG_DATA_HOME counts as unset.
    void defaultPathPrefersThePlayersList_data() {
        QTest::addColumn<QString>("dataHome"); // under the scratch folder; "-": unset
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("placed");   // the player's list, "" for none
        QTest::addColumn<QString>("expected"); // "<exe>" for beside the program
        QTest::newRow("data home set") << "data"
                                       << "home"
                                       << "data/lexitile/Allwords.txt"
                                       << "data/lexitile/Allwords.txt";
        QTest::newRow("data home unset") << "-"
                                         << "home"
                                         << "home/.local/share/lexitile/Allwords.txt"
                                         << "home/.local/share/lexitile/Allwords.txt";
        QTest::newRow("data home relative") << "relative"
                                            << "home"
                                            << "home/.local/share/lexitile/Allwords.txt"
                                            << "home/.local/share/lexitile/Allwords.txt";
        QTest::newRow("no list of the player's") << "data"
                                                 << "home"
                                                 << ""
                                                 << "<exe>";
        // A data home that is set replaces the one under home and is not merely searched first, so
        // a list under home is passed over.
        QTest::newRow("the list under home is not the one of a set data home")
            << "data"
            << "home"
            << "home/.local/share/lexitile/Allwords.txt"
            << "<exe>";
        // What counts is that something is at the path, not that it can be read: loading then
        // fails and names the player's path, instead of quietly taking another list.
        QTest::newRow("a folder there is still the player's") << "data"
                                                              << "home"
                                                              << "data/lexitile/Allwords.txt/"
                                                              << "data/lexitile/Allwords.txt";
    }
    void defaultPathPrefersThePlayersList() {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(QString, placed);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        const QDir root(scratch.path());
        // A slash at the end of placed asks for a folder of that name; otherwise its parent
        // folders and an empty file are made. Empty is enough, as only the path is asked for.
        if (placed.endsWith(u'/')) {
            QVERIFY(root.mkpath(placed));
        } else if (!placed.isEmpty()) {
            QVERIFY(root.mkpath(QFileInfo(placed).path()));
            QFile file(root.filePath(placed));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        const QByteArray savedHome = qgetenv("HOME");
        // qgetenv gives an empty value both for an unset variable and for an empty one, so whether
        // it was set is noted apart.
        const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        if (dataHome == "-")
            qunsetenv("XDG_DATA_HOME");
        else if (dataHome == "relative")
            qputenv("XDG_DATA_HOME", "data");
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(dataHome)));
        qputenv("HOME", QFile::encodeName(root.filePath(home)));
        // The path is taken and the environment put back before anything is compared: a QCOMPARE
        // that fails returns at once and would leave the changed variables to later tests.
        const QString path = DefaultWordListPath();
        if (hadData)
            qputenv("XDG_DATA_HOME", savedData);
        else
            qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", savedHome);

        if (expected == "<exe>")
            QCOMPARE(path, QCoreApplication::applicationDirPath() + "/Allwords.txt");
        else
            QCOMPARE(path, scratch.path() + u'/' + expected);
    }

    // Without an absolute HOME the folders are under the home folder the password file
    // gives, never under the root of the file system.
    void homeFromThePasswordFile_data() {
        QTest::addColumn<QByteArray>("home"); // "-": unset
        QTest::newRow("unset") << QByteArray("-");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("relative") << QByteArray("some/home");
    }
    void homeFromThePasswordFile() {
        QFETCH(QByteArray, home);
        // The entry lies in storage that a later getpwuid call may overwrite, so its folder is
        // copied into passwordHome before the functions under test run.
        const passwd* entry = ::getpwuid(::getuid());
        // The test needs an account with an absolute home folder; without one there is nothing to
        // compare with.
        QVERIFY(entry && entry->pw_dir && entry->pw_dir[0] == '/');
        const QString passwordHome = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
        const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"),
                                    qgetenv("XDG_CACHE_HOME")};
        if (home == "-")
            qunsetenv("HOME");
        else
            qputenv("HOME", home);
        // With these set, the paths would not depend on the home folder at all.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CACHE_HOME");
        const QString data = UserWordListPath();
        const QString cache = DefaultIndexCacheFolder();
        qputenv("HOME", saved[0]);
        qputenv("XDG_DATA_HOME", saved[1]);
        qputenv("XDG_CACHE_HOME", saved[2]);
        // cleanPath folds the double slash that arises when the home folder is "/" itself:
        // "//.local" becomes "/.local". The functions must give the folded form as well.
        QCOMPARE(data, QDir::cleanPath(passwordHome + "/.local/share/lexitile/Allwords.txt"));
        QCOMPARE(cache, QDir::cleanPath(passwordHome + "/.cache/lexitile"));
        QVERIFY(!data.startsWith("//") && !cache.startsWith("//"));
    }

    // All seven entries count, though "cat" comes three times in two spellings. Beginnings of
    // entries and longer words are not entries, and a space is a unit like others, so "AB" does
    // not match "a b". The longest is "café", with 4 units.
    void indexIgnoresCaseAndKeepsRepeats() {
        const WordIndex index(QStringList{"cat", "CAT", "Dog", "", "cat", "a b", "caf\u00C9"});
        QCOMPARE(index.entryCount(), 7);
        QVERIFY(index.contains(u"CAT"));
        QVERIFY(index.contains(u"cAt"));
        QVERIFY(index.contains(u"dog"));
        QVERIFY(index.contains(u"A B"));
        QVERIFY(index.contains(u"CAF\u00E9"));
        QVERIFY(!index.contains(u"CA"));
        QVERIFY(!index.contains(u"CATS"));
        QVERIFY(!index.contains(u"AB"));
        QCOMPARE(index.longestEntry(), 4);
        QCOMPARE(WordIndex().wordCount(), 0u);
        QVERIFY(!WordIndex().contains(u"A"));
    }

    // After "a", one more unit ends "ab" and four more end "abcde", so 1 and 4 are reached but 2
    // and 3 are not.
    void lengthMaskTellsWhichLengthsLieBelow() {
        const WordIndex index(QStringList{"ab", "abcde", QString(40, u'x')});
        WordIndex::Way way = index.start();
        QVERIFY(index.follow(way, u'a'));
        const WordIndex::StateId a = way.state;
        const WordIndex::StateId start = index.start().state;
        QVERIFY(index.reaches(a, 1));
        QVERIFY(!index.reaches(a, 2));
        QVERIFY(!index.reaches(a, 3));
        QVERIFY(index.reaches(a, 4));
        QVERIFY(index.reaches(start, 40));
        // No entry has 35 units; the yes comes from the one with 40. For long lengths a yes
        // therefore means only "perhaps", and the walk itself has to find the word.
        QVERIFY(index.reaches(start, 35)); // long lengths share one bit
        QVERIFY(!index.reaches(start, 3));
        QVERIFY(!index.follow(way, u'z'));
        QCOMPARE(way.state, a); // a step that fails leaves the way as it was
        // Letters on the ways below a state, not the state's own.
        QVERIFY(index.letterBelow(a, u'b'));
        // "e" lies four steps below a, so letterBelow looks at whole endings and not just at the
        // next edge.
        QVERIFY(index.letterBelow(a, u'e'));
        QVERIFY(!index.letterBelow(a, u'a'));
        QVERIFY(!index.letterBelow(a, u'x'));
        QVERIFY(index.letterBelow(start, u'x'));
    }

    void foldingIgnoresTheLocale() {
        const QLocale saved;
        // Turkish lower case turns "I" into the dotless "ı", so folding by the default locale
        // would miss "iris" here. The default holds for the whole process and is set back at the
        // end.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        const WordIndex index(QStringList{"quiz", "IRIS"});
        QVERIFY(index.contains(u"QUIZ"));
        QVERIFY(index.contains(u"iris"));
        QCOMPARE(FoldForLookup(u"I"), QString("i"));
        FoundWordSet found;
        found.insert(u"QUIZ");
        QVERIFY(found.contains(u"quiz"));
        QLocale::setDefault(saved);
    }

    // insertIfNew returns whether the word was added, so a second spelling of a word already there
    // gives false and leaves the size at 1.
    void foundWordSetComparesFoldedForms() {
        FoundWordSet found;
        QVERIFY(found.insertIfNew(u"CAT"));
        QVERIFY(!found.insertIfNew(u"cat"));
        QVERIFY(found.contains(u"Cat"));
        QVERIFY(!found.contains(u"CATS"));
        QCOMPARE(found.size(), 1);
        found.clear();
        QVERIFY(!found.contains(u"CAT"));
    }

    // Edges that are all letters are found by their letter mask, others by their unit:
    // both must agree with the edges as laid out, hits, misses and ranges alike.
    void edgeLookupsAgreeWithTheEdges_data() {
        QTest::addColumn<QStringList>("entries");
        QStringList everyLetter;
        for (char16_t c = u'a'; c <= u'z'; ++c)
            everyLetter << QStringLiteral("b") + QChar(c);
        QTest::newRow("sparse letters") << QStringList{"bb", "bq", "bz", "ba"};
        QTest::newRow("every letter") << everyLetter;
        // "-" and "1" sort before the letters, "~" and "é" after them, so a lookup has to count
        // the edges on both sides of the letters.
        QTest::newRow("letters and others") << QStringList{"b-", "ba", "bz", "b\u00e9", "b1", "b~"};
        QTest::newRow("every letter and others") << everyLetter + QStringList{"b'", "b\u00e9"};
        QTest::newRow("no letters") << QStringList{"b1", "b2", "b\u00df"};
        // "b" ends here with no edge going on, so lookups must miss and ranges must be empty.
        QTest::newRow("word without edges") << QStringList{"b"};
    }

    void edgeLookupsAgreeWithTheEdges() {
        QFETCH(QStringList, entries);
        const WordIndex index(entries);
        WordIndex::Way b = index.start();
        QVERIFY(index.follow(b, u'b'));
        // The edges of "b" come first in the index: every entry is "b" with at most one unit more,
        // so the state after that unit has no edges of its own. The count below confirms it.
        const WordIndex::EdgeId begin = 0;
        const WordIndex::EdgeId end = index.edgesEnd(b.state);
        // Every entry but "b" itself adds an edge of its own.
        QCOMPARE(end - begin,
                 static_cast<WordIndex::EdgeId>(entries.size() - (entries.contains("b") ? 1 : 0)));
        // Finds the first edge whose unit is not below the given one by a plain scan, as the
        // measure for the quicker lookups; it relies on edges in ascending order. It takes an int
        // because 0xFFFF + 1 would wrap to 0 in a char16_t.
        const auto firstFrom = [&](int unit) {
            WordIndex::EdgeId e = begin;
            while (e < end && index.unitOf(b.state, e) < unit)
                ++e;
            return e;
        };
        // "`" and "{" are the neighbours of "a" and "z", where a letter test that is off by one
        // would show; 0 and 0xFFFF are the ends of the range of units.
        QList<char16_t> probes{0, u'-', u'0', u'1', u'`', u'{', u'~', u'\u00df', u'\u00e9', 0xFFFF};
        for (char16_t c = u'a'; c <= u'z'; ++c)
            probes << c;
        for (const char16_t unit : probes) {
            const WordIndex::EdgeId at = firstFrom(unit);
            WordIndex::Way way = b;
            const bool found = index.follow(way, unit);
            QCOMPARE(found, at < end && index.unitOf(b.state, at) == unit);
            if (found) {
                QCOMPARE(way.state, index.along(b, at).state);
                QCOMPARE(way.number, index.along(b, at).number);
            }
            // Both bounds belong to the range. With the edges a, b, q, z, the range from "b" to
            // "r" is 1 to 3, thus b and q. Pairs with high below unit are tried too: from "c" to
            // "a", max keeps both ends at 2, an empty range.
            for (const char16_t high : probes) {
                WordIndex::EdgeId first = 0;
                WordIndex::EdgeId last = 0;
                index.edgeRange(b.state, unit, high, first, last);
                QCOMPARE(first, at);
                QCOMPARE(last, std::max(at, firstFrom(int{high} + 1)));
            }
        }
    }

    // Lists whose entries take as few bytes as entries can, each of the two ways a list
    // is read: in place (ASCII bytes) and line by line (UTF-8 by its "é").
    void fewBytesToAnEntryLoad_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("repeated");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("letters between empty lines")
            << QByteArray("z\n\n") << QByteArray("y\n\nx\n\n") << QStringList{"z", "", "y", "x"};
        QTest::newRow("CR alone") << QByteArray("z\r\r") << QByteArray("y\r\rx\r\r")
                                  << QStringList{"z", "", "y", "x"};
        QTest::newRow("UTF-8") << QByteArray("\xc3\xa9\n\n") << QByteArray("y\n\nx\n\n")
                               << QStringList{QString::fromUtf8("é"), "", "y", "x"};
    }
    void fewBytesToAnEntryLoad() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, repeated);
        QFETCH(QStringList, entries);
        constexpr int Repeats = 40000; // past the size split over threads
        const QByteArray bytes = head + repeated.repeated(Repeats);
        const WordIndexLoad loaded = load(writeFile("few-bytes.txt", bytes));
        QVERIFY2(loaded.ok, qPrintable(loaded.errorText));
        // The head gives 2 entries and each repeat 4 in 6 bytes, 160002 in all, or about 1.5 bytes
        // to an entry. Only four are distinct: the empty one and three letters.
        QCOMPARE(loaded.index.entryCount(), 2 + 4 * Repeats);
        QCOMPARE(loaded.index.wordCount(), 4u);
        for (const QString& entry : entries)
            QVERIFY(loaded.index.contains(entry));
    }

    // An entry longer than any rack could form (2^20 + 1 units, a rack of 1 MiB and a
    // board letter) is left out and told once, whatever the list's encoding.
    void entriesNoRackCanFormAreSetAside_data() {
        // The limit counts units, not bytes: "É" takes two bytes in UTF-8 and one in Latin-1, and
        // both rows must have the same entries left out.
        QTest::addColumn<QByteArray>("unit"); // one unit in the list's encoding
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ASCII") << QByteArray("A") << QByteArray("\n") << QStringLiteral("a");
        QTest::newRow("UTF-8") << QByteArray("\xc3\x89") << QByteArray("\n")
                               << QString::fromUtf8("é");
        QTest::newRow("Latin-1") << QByteArray("\xc9") << QByteArray("\n")
                                 << QString::fromUtf8("é");
        QTest::newRow("UTF-16") << QByteArray("A\0", 2) << QByteArray("\n\0", 2)
                                << QStringLiteral("a");
    }
    void entriesNoRackCanFormAreSetAside() {
        QFETCH(QByteArray, unit);
        QFETCH(QByteArray, lineEnd);
        QFETCH(QString, folded);
        constexpr int Longest = (1 << 20) + 1;
        // Widens plain ASCII text to two bytes a character in the UTF-16 row, known by the NUL as
        // second byte of unit. The UTF-8 unit has two bytes as well, but its second is 0x89.
        const auto line = [&](const QByteArray& text) {
            if (unit.size() == 2 && unit[1] == '\0') { // UTF-16, little-endian
                QByteArray units;
                for (const char c : text)
                    units += QByteArray(1, c) + '\0';
                return units + lineEnd;
            }
            return text + lineEnd;
        };
        QByteArray bytes =
            unit.size() == 2 && unit[1] == '\0' ? QByteArray("\xff\xfe") : QByteArray();
        // Five entries: "cat", one a single unit too long, "dog", one of exactly the longest
        // length and one three times that. The second and the last are left out, hence 2 set aside
        // and 3 words.
        bytes += line("cat") + unit.repeated(Longest + 1) + lineEnd + line("dog") +
                 unit.repeated(Longest) + lineEnd + unit.repeated(3 * Longest) + lineEnd;
        const QString path = writeFile("long-entries.txt", bytes);
        // The rows write the same list path, so each gets a cache folder of its own, named after
        // its tag, and its first load finds no index there.
        const QString cache = m_dir.filePath(QStringLiteral("cache-") + QTest::currentDataTag());
        WordIndexOptions options;
        options.cacheFolder = cache;
        QStringList told;
        options.tellSetAside = [&told](const QString& text) { told << text; };
        // Built, then read back from the index kept in the cache folder.
        for (int start = 0; start < 2; ++start) {
            // Emptied before each load, because the message must come once per load. For the
            // second load to tell it, the count of entries left out has to be kept with the index.
            told.clear();
            const WordIndexLoad loaded = LoadWordIndex(path, options);
            QVERIFY2(loaded.ok, qPrintable(loaded.errorText));
            QCOMPARE(loaded.index.summary().setAside, 2);
            QCOMPARE(loaded.index.wordCount(), 3u);
            QVERIFY(loaded.index.contains(u"cat"));
            QVERIFY(loaded.index.contains(u"dog"));
            QVERIFY(loaded.index.contains(folded.repeated(Longest)));
            QVERIFY(!loaded.index.contains(folded.repeated(Longest + 1)));
            QCOMPARE(loaded.index.longestEntry(), Longest);
            QCOMPARE(told, QStringList{QStringLiteral("lexitile: 2 entries of the word list \"%1\" "
                                                      "are longer than 1048577 characters, which "
                                                      "no rack can form, and are left out")
                                           .arg(QFileInfo(path).absoluteFilePath())});
            // Kept, so that the second load reads it back.
            QCOMPARE(QDir(cache).entryList(QDir::Files).isEmpty(), false);
        }
    }

    // Building straight from the text must give the same as splitting first. The text mixes the
    // three line ends and holds five entries, two of them "cat" in different case, which leaves
    // four words.
    void indexFromTextMatchesIndexFromEntries() {
        const QString text = "Cat\r\nact\n\nZZZ\rcat";
        const WordIndex fromText = WordIndex::fromWordListText(text);
        const WordIndex fromEntries(SplitWordListText(text));
        QCOMPARE(fromText.entryCount(), fromEntries.entryCount());
        QCOMPARE(fromText.stateCount(), fromEntries.stateCount());
        QCOMPARE(fromText.wordCount(), 4u); // the empty line is an entry too
        for (const QString& probe : QStringList{"CAT", "ACT", "ZZZ", "CA", ""})
            QCOMPARE(fromText.contains(probe), fromEntries.contains(probe));
    }
};

// Creates a QCoreApplication without a GUI, which applicationDirPath needs in
// defaultPathPrefersThePlayersList.
QTEST_GUILESS_MAIN(TestWordList)
#include "test_word_list.moc"
