// lexitile-find run as a program: its output against the search's own lines, the
// standard-input mode, messages and exit statuses, and how it stands standard streams that
// are closed, full or not files at all.

#include "search/search_engine.h"
#include "words/word_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lexitile;

namespace {

// An exitCode of -1 stands for a run that did not end by itself, such as a crash. It matches none
// of the statuses 0, 1 and 2 that the tests expect, so a crash cannot pass for a told failure.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The build has to define LEXITILE_FIND_PATH as a quoted string, because QStringLiteral joins its
// own prefix to a literal and cannot take a bare path.
const QString FindPath = QStringLiteral(LEXITILE_FIND_PATH);

// Takes a process on which start() was already called, feeds it the whole input and gathers what
// it left behind. A program that cannot start or hangs ends the whole test program through qFatal:
// the QTest macros return without a value and so cannot be used in a function that returns a Run.
Run finished(QProcess& process, const QByteArray& input) {
    if (!process.waitForStarted())
        qFatal("lexitile-find did not start");
    process.write(input);
    // Tells the program that its input has ended, once the bytes written above have gone out.
    // Without it a run that reads standard input would wait for more until the time limit below.
    process.closeWriteChannel();
    // Writing only queues the input. This wait sends it and at the same time collects both output
    // streams, so a large input and a large answer cannot block each other on full pipes. The
    // minute covers the largest input as well, the 100 MiB line.
    if (!process.waitForFinished(60000))
        qFatal("lexitile-find did not finish");
    Run run;
    // QProcess gives a meaningful exitCode() only after a normal exit, so a run ended by a signal
    // is marked -1 instead.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs the program through the shell, which sets up its standard streams as redirections
// says ("<&-" closes standard input, "> /dev/full"); stdout and stderr of the shell itself
// are read as the program's when not redirected.
Run runRedirected(const QStringList& arguments, const QString& redirections) {
    QProcess process;
    // With "sh -c", the argument after the script becomes $0 and the rest "$@", so the program's
    // path and arguments reach it unchanged, whatever spaces or quotes they hold. The redirections
    // are pasted into the script as shell text and are subject to its syntax. Through exec the
    // program takes the shell's place, so the exit status read is its own.
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"),
                              QStringLiteral("exec \"$0\" \"$@\" ") + redirections, FindPath} +
                      arguments);
    return finished(process, {});
}

Run runFind(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(FindPath, arguments);
    return finished(process, input);
}

// The permission bits of the file or folder at path; -1 when there is none.
int modeOf(const QString& path) {
    // Follows symbolic links and gives -1 for every failure of stat, also when a folder on the way
    // cannot be searched.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // st_mode holds the kind of file as well. The mask leaves the permission, set-id and sticky
    // bits, so a folder with mode 040700 gives 0700 and can be compared directly.
    return static_cast<int>(status.st_mode & 07777);
}

// Every line gets its newline, the last one too, and an empty list gives empty text. The empty
// line that closes each rack of a batch is not included: callers add it.
QString linesText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    return text;
}

// Small and capital letters are mixed on purpose of the comparisons: the program prints capitals,
// so "Act" comes out as ACT. Several tests hold literal output worked out from these words, among
// them commandLineForms, ordersEachKeysWords and jsonForOneRack, so a changed entry means changing
// those texts too.
const QStringList kEntries{"cat",  "Act",  "at", "ta",  "quiz",
                           "QUIT", "taxi", "ax", "zax", "caf\u00E9"};

} // namespace

// Each test starts the real program as a process of its own. What they share is the temporary
// folder, the word list in it and the environment, all set up by initTestCase, which QTest calls
// before the first test and before any function that supplies rows.
class TestLexitileFind : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Empty until initTestCase has run. Row functions may put it in their arguments, as
    // commandLineForms_data does, because they are called later.
    QString m_listPath;

    // Runs the search inside the test on the same entries, to give the lines that the program
    // should print. The rack has to be in the searched form, with capitals and a space for a
    // blank: "tq?i" on the command line is "TQ I" here. Keys may include refused or empty ones,
    // which add no lines; keysJudgeTheExitStatus relies on that.
    QStringList expected(const QString& rack, const QStringList& keys) const {
        const WordIndex index(kEntries);
        return SearchKeys(index, rack, keys, {});
    }

private slots:
    void initTestCase() {
        // The program's own default: nothing of the user's own home folder may count.
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
        // When set, the XDG variables take precedence over the folders below HOME, so the new HOME
        // alone would not keep the runs away from the user's files. Processes started later
        // inherit this environment.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CACHE_HOME");
        m_listPath = m_dir.filePath("words.txt");
        QFile file(m_listPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The entries are parted by CR LF and the last one has no line end, so the program must
        // cope with both. Leaving the function destroys the file object, which writes out and
        // closes the list before any run reads it.
        file.write(kEntries.join("\r\n").toUtf8());
    }

    void printsTheSearchLines_data() {
        // "written" is the rack as typed and "rack" the form that is searched. In "u ?." both the
        // space and the "?" are blanks while the dot stays, which gives "U  ." with two spaces.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("rack");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("no key means 000") << "CAT"
                                          << "CAT" << QStringList{};
        QTest::newRow("keys in order") << "CAT"
                                       << "CAT" << QStringList{"1A1", "000"};
        QTest::newRow("lower case and ? blank") << "tq?i"
                                                << "TQ I" << QStringList{"0Z3", "000", "9X9"};
        QTest::newRow("space blank and dot") << "u ?."
                                             << "U  ." << QStringList{"1Q3"};
        QTest::newRow("non-ASCII letter") << "f\u00E9a"
                                          << "F\u00C9A" << QStringList{"1C3"};
    }
    void printsTheSearchLines() {
        QFETCH(QString, written);
        QFETCH(QString, rack);
        QFETCH(QStringList, keys);
        const Run run = runFind(QStringList{"--words", m_listPath, written} + keys);
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = expected(rack, keys.isEmpty() ? QStringList{"000"} : keys);
        QVERIFY(lines.size() > 1 + keys.size() / 2); // the case finds words at all
        QCOMPARE(run.out, linesText(lines));
        QVERIFY(run.err.isEmpty());
    }

    void invalidKeyIsReportedAndSkipped() {
        // Keys are case sensitive: "2f3" is refused here, while readsTheListBesideTheProgram
        // searches "2F3". The refusal costs only the status, as the key after it is still
        // searched.
        const Run run = runFind({"--words=" + m_listPath, "CAT", "2f3", "000"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QString("Invalid \"Available Targets\" key: 2f3\n"));
        QCOMPARE(run.out, linesText(expected("CAT", {"000"})));
    }

    // A refused key makes the status 1 and gets one line on standard error. An empty key is
    // neither searched nor refused, so it leaves the status at 0.
    void keysJudgeTheExitStatus_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("all valid") << QStringList{"1A1", "000"} << 0 << "";
        QTest::newRow("an empty key is skipped") << QStringList{"", "000"} << 0 << "";
        QTest::newRow("a number too large")
            << QStringList{"9999"} << 1 << "Invalid \"Available Targets\" key: 9999\n";
        // A key is echoed in the message, and an escape character sent raw would be acted on by a
        // terminal. It has to appear as the four visible characters \x1B, with the harmless rest
        // of the key unchanged.
        QTest::newRow("escape sequence shown escaped")
            << QStringList{"A\x1B[31mB", "000"} << 1
            << "Invalid \"Available Targets\" key: A\\x1B[31mB\n";
        QTest::newRow("delete and a C1 control") << QStringList{"1\x7F\u009B1"} << 1
                                                 << "Invalid \"Available Targets\" key: "
                                                    "1\\x7F\\x9B1\n";
        QTest::newRow("right-to-left override")
            << QStringList{"\u202E1A1"} << 1 << "Invalid \"Available Targets\" key: \\u{202E}1A1\n";
    }
    void keysJudgeTheExitStatus() {
        QFETCH(QStringList, keys);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const Run run = runFind(QStringList{"--words", m_listPath, "CAT"} + keys);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err, err);
        // The valid keys are searched all the same.
        QCOMPARE(run.out, linesText(expected("CAT", keys)));
    }

    void invalidKeyIsToldOnceForABatch() {
        // Two racks are searched with the same keys, but the message must come once, as keys
        // belong to the command line and not to a rack.
        const Run run = runFind({"--words", m_listPath, "-", "X", "000"}, "cat\nzax\n");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QString("Invalid \"Available Targets\" key: X\n"));
        // Every rack's lines are followed by one empty line, also after the last rack.
        QCOMPARE(run.out, linesText(expected("CAT", {"000"})) + u'\n' +
                              linesText(expected("ZAX", {"000"})) + u'\n');
    }

    void longInputLineIsRefused_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("refused");
        // The limit itself is allowed: 1,048,576 bytes pass and 1,048,577 are refused. The test
        // ends this line with CR LF, so the line end must not count towards the length. The
        // products start from qsizetype because QTest wants a row's value to have exactly the
        // column's type.
        QTest::newRow("exactly 1 MiB") << qsizetype{1} * 1024 * 1024 << false;
        QTest::newRow("one byte more") << qsizetype{1} * 1024 * 1024 + 1 << true;
        QTest::newRow("a hundred MiB") << qsizetype{100} * 1024 * 1024 << true;
    }
    void longInputLineIsRefused() {
        QFETCH(qsizetype, length);
        QFETCH(bool, refused);
        // Empty slots only, so that a kept line searches quickly and finds nothing.
        const QByteArray in = "cat\n" + QByteArray(length, '.') + "\r\nzax";
        const Run run = runFind({"--words", m_listPath, "-", "000"}, in);
        const QString cat = linesText(expected("CAT", {"000"})) + u'\n';
        const QString zax = linesText(expected("ZAX", {"000"})) + u'\n';
        if (refused) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(
                run.err,
                QString("lexitile-find: line 2 of standard input is longer than 1 MiB: refused\n"));
            // The refused line prints no header but still gets its closing empty line, so the
            // blocks of output stay in step with the lines of input.
            QCOMPARE(run.out, cat + u'\n' + zax); // the batch goes on
        } else {
            QCOMPARE(run.exitCode, 0);
            QVERIFY(run.err.isEmpty());
            // A line of exactly the limit is searched like any other: its header comes out with no
            // words below. The final "zax", which has no line end, still counts as a rack.
            QCOMPARE(run.out, cat + "== 000 ==\n\n" + zax);
        }
    }

    void standardStreams_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("redirections");
        QTest::addColumn<QString>("err");
        // Writing to /dev/full always fails with the error for a full disk, so the case needs no
        // disk to be filled. A program that ignored the result of its writes would exit with 0
        // here.
        const QString full =
            "lexitile-find: cannot write standard output: No space left on device\n";
        QTest::newRow("full disk") << QStringList{"CAT"} << "> /dev/full" << full;
        // The file only has to supply a line to use as a rack. It must exist, or the shell would
        // fail on the redirection before the program starts.
        QTest::newRow("full disk, batch")
            << QStringList{"-"} << "> /dev/full < /etc/hostname" << full;
        QTest::newRow("full disk, help") << QStringList{"--help"} << "> /dev/full" << full;
        QTest::newRow("output closed") << QStringList{"CAT"} << ">&-"
                                       << "lexitile-find: standard output is closed\n";
        QTest::newRow("input closed") << QStringList{"-"} << "<&-"
                                      << "lexitile-find: standard input is closed\n";
        // The closed stream is refused even though this run would never read it. A closed
        // descriptor 0 is otherwise given to the next file opened, which would then pass for
        // standard input.
        QTest::newRow("input closed, not read") << QStringList{"CAT"} << "<&-"
                                                << "lexitile-find: standard input is closed\n";
        // With standard error closed there is nowhere to put a message, so the status alone tells
        // of the failure.
        QTest::newRow("error closed") << QStringList{"CAT"} << "2>&-"
                                      << "";
        // The shell can open a folder for reading, so the failure shows only when the program
        // reads from it. It must be told as an error and not taken for an empty input.
        QTest::newRow("folder as input")
            << QStringList{"-"} << "< /"
            << "lexitile-find: cannot read standard input: Is a directory\n";
    }
    void standardStreams() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, redirections);
        QFETCH(QString, err);
        const Run run = runRedirected(QStringList{"--words", m_listPath} + arguments, redirections);
        // All rows end the same way: status 2 and nothing on the standard output that the test can
        // read.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, err);
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    }

    // A limit on the size of the files the program may write (ulimit -f) ends no run
    // unheard: an index that cannot be written is not kept, and standard output that
    // cannot be written is told, with status 2.
    void fileSizeLimit_data() {
        QTest::addColumn<QString>("limit"); // ulimit -f, in blocks of the shell's
        QTest::addColumn<QString>("redirections");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        // The limit counts for files and not for pipes. Standard output is a pipe in this row, so
        // the answer must arrive in full while writing the index fails quietly.
        QTest::newRow("the index larger than the limit") << "1000"
                                                         << "" << 0 << "";
        // The shell takes the file's name from the environment, inside quotes, so a path with
        // spaces stays one word. One block is 512 or 1024 bytes depending on the shell, less than
        // this rack's answer.
        QTest::newRow("standard output past the limit")
            << "1"
            << "> \"$LEXITILE_OUT\"" << 2
            << "lexitile-find: cannot write standard output: File too large\n";
    }
    void fileSizeLimit() {
        QFETCH(QString, limit);
        QFETCH(QString, redirections);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        // Each row has a cache folder of its own. An index kept by the other row or by the plain
        // run below would leave nothing to write, and the limit would never be met.
        const QString cache = m_dir.filePath(QStringLiteral("limited-cache-") + limit);
        const QString out = m_dir.filePath(QStringLiteral("limited-out-") + limit);
        const QStringList arguments{QStringLiteral("ABCDEFGHIJ?")};
        // The reference answer, without a limit. No --words is given, so both runs use the
        // program's own list, and ten letters with a blank make the answer long.
        const Run plain = runFind(arguments);
        QCOMPARE(plain.exitCode, 0);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        env.insert(QStringLiteral("LEXITILE_OUT"), out);
        process.setProcessEnvironment(env);
        // The shell limits itself, and the program that replaces it inherits the limit. Because of
        // "&&" the program does not run at all if the limit cannot be set.
        process.start(
            QStringLiteral("/bin/sh"),
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\" %2").arg(limit, redirections),
                FindPath} +
                arguments);
        const Run run = finished(process, {});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err, err);
        if (redirections.isEmpty())
            QCOMPARE(run.out, plain.out);
        else {
            // What went out before the limit: the beginning of the answer.
            QFile written(out);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QString kept = QString::fromUtf8(written.readAll());
            // Both ends matter: an empty file would mean that nothing was written before the
            // limit, and a full-length one that the limit was never reached.
            QVERIFY(!kept.isEmpty() && kept.size() < plain.out.size());
            QVERIFY(plain.out.startsWith(kept));
        }
        // Either the folder was never made or nothing is left in it. A cut-short index must not
        // stay behind for a later run to load.
        QVERIFY(!QFileInfo::exists(cache + QStringLiteral("/lexitile")) ||
                QDir(cache + QStringLiteral("/lexitile")).isEmpty());
    }

    // Running out of memory at any point of a warm start, in the search or its output as
    // well as in the load, is told as such with status 2, never an abort: each run under a
    // cap on its address space either answers in full or says so.
    void outOfMemoryIsTold() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves more address space than any cap leaves");
#endif
        const QString cache = m_dir.filePath(QStringLiteral("memory-cache"));
        const QStringList arguments{QStringLiteral("ABCDEFGHIJ?")};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        // ulimit -v counts in KiB, so 40 MiB is passed as 40960. All runs share one cache folder,
        // which is what turns those after the first into warm starts.
        const auto runCapped = [&](int mebibytes) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(
                QStringLiteral("/bin/sh"),
                QStringList{
                    QStringLiteral("-c"),
                    QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(mebibytes * 1024),
                    FindPath} +
                    arguments);
            return finished(process, {});
        };
        const Run plain = runCapped(4096); // keeps the index for the warm starts
        QCOMPARE(plain.exitCode, 0);
        int told = 0;
        // Small steps make memory run out at different points: the lowest caps stop the program
        // early, higher ones let it get further before an allocation fails.
        for (int mebibytes = 40; mebibytes <= 120; mebibytes += 2) {
            const Run run = runCapped(mebibytes);
            // The dynamic loader ends with 127 when it cannot map a library. The shell uses 127
            // for a missing program too, but the plain run has already shown that the program is
            // there.
            if (run.exitCode == 127)
                continue; // too little for the program's libraries to load
            if (run.exitCode == 0) {
                // A run that reports success must have printed everything, so an answer cut short
                // by a failed allocation cannot pass with status 0.
                QCOMPARE(run.out, plain.out);
                continue;
            }
            QVERIFY2(run.exitCode == 2 && run.err.contains("not enough memory"),
                     qPrintable(QStringLiteral("%1 MiB: exit %2, %3")
                                    .arg(mebibytes)
                                    .arg(run.exitCode)
                                    .arg(run.err)));
            ++told;
        }
        // Without this the test would pass even if no cap ever hit the program's own code, for
        // instance when each run either fails to load or has memory enough.
        QVERIFY(told > 0);
    }

    void versionAndTheEndOfOptions() {
        const Run version = runFind({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QString("lexitile-find 2.0.0\n"));
        // After "--" an option's name is a rack, and "-" still reads standard input.
        const Run rack = runFind({"--words", m_listPath, "--", "--help"});
        QCOMPARE(rack.exitCode, 0);
        // The only key is the default 000, and no entry can be made from the letters of "--HELP",
        // so just the header is printed.
        QCOMPARE(rack.out, QString("== 000 ==\n"));
        const Run batch = runFind({"--words", m_listPath, "--", "-", "--version"}, "cat\n");
        QCOMPARE(batch.exitCode, 1);
        QCOMPARE(batch.err, QString("Invalid \"Available Targets\" key: --version\n"));
        // The only key given is refused, and the default 000 does not take its place. The rack
        // therefore leaves nothing but its closing empty line.
        QCOMPARE(batch.out, QString("\n"));
    }

    // The forms of the command line the parser must read as before, and -v as the window
    // program reads it.
    void commandLineForms_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        // The four words are all that the letters C, A and T give from the list. AT scores 2 and
        // CAT 5, so the C counts 3.
        const QString cat = "== 000 ==\nCAT (5)\nACT (5)\nAT (2)\nTA (2)\n";
        QTest::newRow("-v") << QStringList{"-v"} << QByteArray() << 0
                            << QString("lexitile-find 2.0.0\n");
        QTest::newRow("--words=FILE")
            << QStringList{"--words=" + m_listPath, "cat"} << QByteArray() << 0 << cat;
        QTest::newRow("options after the rack and key")
            << QStringList{"cat", "000", "--words", m_listPath} << QByteArray() << 0 << cat;
        // A lone "-" must be read as the rack and not as an unfinished option, and options after
        // it must still be recognised. The second --words simply repeats the first.
        QTest::newRow("- is the rack between options")
            << QStringList{"--words", m_listPath, "-", "--words", m_listPath} << QByteArray("cat")
            << 0 << cat + u'\n';
        // Whatever follows --words is its value, so the program looks for a list named "--help"
        // and fails with status 2. Taking it as the option would print the help with status 0.
        QTest::newRow("a value that looks like an option")
            << QStringList{"--words", "--help", "cat"} << QByteArray() << 2 << QString();
    }
    void commandLineForms() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const Run run = runFind(arguments, input);
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    void ordersEachKeysWords_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("out");
        // A refused key between the two searched ones; ACT and CAT tie, as TA and AT do.
        QTest::newRow("found") << "found"
                               << "== 1A3 ==\nTAXI (11)\nACT (5)\nCAT (5)\nZAX (19)\n"
                                  "== 000 ==\nTA (2)\nAT (2)\nAX (9)\n";
        // Sorting by score keeps the found order among equals: ACT stays before CAT at 5, and TA
        // before AT at 2, where the alphabet would say AT. A blank counts as the letter it stands
        // for: the rack TAXIC? has no Z, yet ZAX scores 10 + 1 + 8 = 19.
        QTest::newRow("score") << "score"
                               << "== 1A3 ==\nZAX (19)\nTAXI (11)\nACT (5)\nCAT (5)\n"
                                  "== 000 ==\nAX (9)\nTA (2)\nAT (2)\n";
        QTest::newRow("alpha") << "alpha"
                               << "== 1A3 ==\nACT (5)\nCAT (5)\nTAXI (11)\nZAX (19)\n"
                                  "== 000 ==\nAT (2)\nAX (9)\nTA (2)\n";
    }
    void ordersEachKeysWords() {
        QFETCH(QString, order);
        QFETCH(QString, out);
        const Run run =
            runFind({"--words", m_listPath, "--order", order, "TAXIC?", "1A3", "0z0", "000"});
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, QString("Invalid \"Available Targets\" key: 0z0\n"));
        QCOMPARE(run.exitCode, 1);
    }

    // The default order is the search's own: --order found changes nothing, in a batch too.
    void foundOrderIsTheDefault() {
        const QByteArray racks = "taxic?\nzq?ti\n\nCAT\n";
        const Run plain = runFind({"--words", m_listPath, "-", "1A3", "000"}, racks);
        const Run found =
            runFind({"--words", m_listPath, "--order=found", "-", "1A3", "000"}, racks);
        QCOMPARE(found.out, plain.out);
        // Comparing the two runs only shows that they agree. This text, built from the search
        // itself, also shows that they are right, including the headers printed for the empty
        // third line.
        QString wanted;
        for (const QString& rack : QStringList{"TAXIC ", "ZQ TI", "", "CAT"})
            wanted += linesText(expected(rack, {"1A3", "000"})) + u'\n';
        QCOMPARE(plain.out, wanted);
    }

    // The document read back gives, rack by rack, the lines the plain run prints, in every
    // order; racks and keys that need escaping keep it a valid document.
    void jsonReadsBackAsThePlainLines_data() {
        QTest::addColumn<QString>("order");
        QTest::newRow("found") << "found";
        QTest::newRow("score") << "score";
        QTest::newRow("alpha") << "alpha";
    }
    void jsonReadsBackAsThePlainLines() {
        QFETCH(QString, order);
        const QByteArray racks = "taxic?\nzq?ti\n\nq\"\\\x01\t\x7F\xC3\x28\xE2\x80\xAE\nCAT\n"
                                 "caf\xC3\xA9 ?\n..\n" +
                                 QByteArray(1024 * 1024 + 1, 'a') + QByteArray("\nax\0z\n", 6);
        // The second and the last key are invalid and the other three are searched, which explains
        // the two entries expected under "refused" and the exit status 1.
        const QStringList keys{"1A3", "\"}\\x", "2F3", "000", "\u202E9\x1B"};
        const QStringList arguments =
            QStringList{"--words", m_listPath, "--order", order, "-"} + keys;
        const Run plain = runFind(arguments, racks);
        const Run json = runFind(QStringList{"--json"} + arguments, racks);
        QCOMPARE(json.exitCode, plain.exitCode);
        QCOMPARE(json.exitCode, 1);
        // The refusals go to standard error in the JSON mode too, word for word, besides being
        // part of the document.
        QCOMPARE(json.err, plain.err);

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QJsonObject top = document.object();
        QCOMPARE(top["order"].toString(), order);
        const QJsonArray refused = top["refused"].toArray();
        QCOMPARE(refused.size(), 2);
        QCOMPARE(refused[0]["key"].toString(), QString("\"}\\x"));
        QCOMPARE(refused[0]["message"].toString(),
                 QString("Invalid \"Available Targets\" key: \"}\\x"));
        QCOMPARE(refused[1]["key"].toString(), QString("\u202E9\x1B"));

        // Turns the document back into the plain format, so one comparison covers the keys, words,
        // scores and their order for all racks.
        QString rebuilt;
        qint64 expectedLine = 0;
        for (const QJsonValue rackValue : top["racks"].toArray()) {
            const QJsonObject rack = rackValue.toObject();
            // Lines count from 1 without gaps, and empty and refused lines have their numbers too.
            // A missing number would read as 0 and fail here.
            QCOMPARE(rack["line"].toInteger(), ++expectedLine);
            if (rack.contains("refused")) {
                QCOMPARE(rack["refused"].toString(),
                         QString("line 8 of standard input is longer than 1 MiB: refused"));
            }
            for (const QJsonValue keyValue : rack["keys"].toArray()) {
                rebuilt += "== " + keyValue["key"].toString() + " ==\n";
                for (const QJsonValue word : keyValue["words"].toArray())
                    rebuilt += QStringLiteral("%1 (%2)\n")
                                   .arg(word["word"].toString())
                                   .arg(word["score"].toInt());
            }
            // Added for a refused rack as well, since the plain output also prints its empty line.
            rebuilt += u'\n';
        }
        QCOMPARE(expectedLine, 9);
        QCOMPARE(rebuilt, plain.out);
        QVERIFY(plain.out.contains("(11)\n")); // the batch finds words at all
        // The rack as searched: capitals, "?" a blank; the invalid UTF-8 stands replaced.
        const QJsonArray all = top["racks"].toArray();
        QCOMPARE(all[0]["rack"].toString(), QString("TAXIC "));
        // The byte C3 announces a two-byte character, but 28 cannot continue one. C3 alone becomes
        // U+FFFD, and 28 stays as the "(" that it is.
        QCOMPARE(all[3]["rack"].toString(), QString("Q\"\\\x01\t\x7F\uFFFD(\u202E"));
        QCOMPARE(all[8]["rack"].toString(), QString::fromUtf8("AX\0Z", 4));
    }

    void jsonForOneRack() {
        // Compares the exact bytes, so the layout counts here: each rack on a line of its own and
        // the members in this order. A rack from the command line has no "line" member, and
        // without a filter there is no "filter" either. CAT stands before ACT because equal scores
        // keep the found order.
        const Run run = runFind({"--words", m_listPath, "--json", "--order", "score", "CAT"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QString("{\"order\":\"score\",\"refused\":[],\"racks\":[\n"
                         "{\"keys\":[{\"key\":\"000\",\"words\":[{\"score\":5,\"word\":\"CAT\"},"
                         "{\"score\":5,\"word\":\"ACT\"},{\"score\":2,\"word\":\"AT\"},"
                         "{\"score\":2,\"word\":\"TA\"}]}],\"rack\":\"CAT\"}\n]}\n"));
    }

    // The status is 0 when every word is in the list, 1 when one is missing or a line is refused,
    // and 2 when no word was given. Words are echoed as they were written and not in capitals.
    void checkTellsEachWord_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::newRow("all there, any case")
            << QStringList{"--check", "taxi", "zAx", "QUIT"} << QByteArray() << 0
            << "taxi: in the list\nzAx: in the list\nQUIT: in the list\n";
        // A word no rack could form is still in the list: the check is of the list alone.
        QTest::newRow("one missing")
            << QStringList{"--check", "quiz", "cats", "ta"} << QByteArray() << 1
            << "quiz: in the list\ncats: not in the list\nta: in the list\n";
        QTest::newRow("non-ASCII folded") << QStringList{"--check", "CAF\u00C9"} << QByteArray()
                                          << 0 << "CAF\u00C9: in the list\n";
        QTest::newRow("a word shown escaped") << QStringList{"--check", "a\x1B[2Jt"} << QByteArray()
                                              << 1 << "a\\x1B[2Jt: not in the list\n";
        QTest::newRow("after --, a word like an option")
            << QStringList{"--check", "--", "-ax"} << QByteArray() << 1 << "-ax: not in the list\n";
        // The "-" is replaced by the words of standard input at its place among the arguments. An
        // empty line counts as an empty word, which is not in the list, and the last word needs no
        // line end.
        QTest::newRow("words of standard input")
            << QStringList{"--check", "cat", "-"} << QByteArray("ZAX\r\ndog\n\nax") << 1
            << "cat: in the list\nZAX: in the list\ndog: not in the list\n"
               ": not in the list\nax: in the list\n";
        QTest::newRow("standard input, all there")
            << QStringList{"--check", "-"} << QByteArray("act\nTa\n") << 0
            << "act: in the list\nTa: in the list\n";
        // The second line has 2,097,152 bytes, twice the limit. It gets no answer line, and the
        // status is 1 although the only word told is in the list.
        QTest::newRow("a line of standard input too long")
            << QStringList{"--check", "-"} << QByteArray("cat\n") + QByteArray(2 << 20, 'a') << 1
            << "cat: in the list\n";
        QTest::newRow("no word") << QStringList{"--check"} << QByteArray() << 2 << QString();
        QTest::newRow("an empty word, then a word")
            << QStringList{"--check", "", "cat"} << QByteArray() << 1
            << ": not in the list\ncat: in the list\n";
        // Lines end as the word list's do: at CR, LF and CR LF, also where a read ends
        // between the CR and the LF.
        QTest::newRow("standard input ending lines at a lone CR")
            << QStringList{"--check", "-"} << QByteArray("cat\rzax\r\rax\r\n\rdog") << 1
            << "cat: in the list\nzax: in the list\n: not in the list\nax: in the list\n"
               ": not in the list\ndog: not in the list\n";
        // The CR is byte 65,536 and the LF the one after it, so a reader that takes 64 KiB at a
        // time sees them in separate reads. Treating them as two line ends would print an extra
        // empty word before "at".
        QTest::newRow("a CR LF across two reads")
            << QStringList{"--check", "-"} << QByteArray(65535, 'a') + "\r\nat\n"
            << 1 << QString(65535, u'a') + ": not in the list\nat: in the list\n";
    }
    void checkTellsEachWord() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const Run run = runFind(QStringList{"--words", m_listPath} + arguments, input);
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    void checkWithJson() {
        const Run run =
            runFind({"--words", m_listPath, "--json", "--check", "Zax", "d\"og", "-"}, "at\n");
        QCOMPARE(run.exitCode, 1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // The parsed document is written out again in compact form, with sorted members, so the
        // program's own spacing does not matter in this test. The words keep their order, the one
        // from standard input last.
        QCOMPARE(document.toJson(QJsonDocument::Compact),
                 QByteArray("{\"checked\":[{\"listed\":true,\"word\":\"Zax\"},"
                            "{\"listed\":false,\"word\":\"d\\\"og\"},"
                            "{\"listed\":true,\"word\":\"at\"}]}"));
    }

    void readsRacksFromStandardInput() {
        const Run run = runFind({"--words", m_listPath, "-", "0X2", "000"}, "cat\r\nzax\n\nq?it\n");
        QCOMPARE(run.exitCode, 0);
        QString wanted;
        for (const QString& rack : QStringList{"CAT", "ZAX", "", "Q IT"})
            wanted += linesText(expected(rack, {"0X2", "000"})) + u'\n';
        QCOMPARE(run.out, wanted);
    }

    void readsTheListBesideTheProgram() {
        // Without --words the program finds its list by itself. RETAINS has no F, so AFTER shows
        // that the key's letter takes part. Only the start and one line are compared, which leaves
        // the rest of that list free to change.
        const Run run = runFind({"RETAINS", "2F3"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("== 2F3 ==\n"));
        QVERIFY(run.out.contains("\nAFTER (8)\n"));
    }

    // Under the usual umask of a shared machine, what the program keeps in a cache folder it
    // makes is the user's alone; a folder that was there keeps its mode.
    void keptIndexIsTheUsersAlone_data() {
        QTest::addColumn<int>("cacheMode"); // of ~/.cache before the run; 0 for none
        QTest::addColumn<int>("cacheModeAfter");
        // Under the umask 022 a folder made with the usual mode would be 0755, so 0700 shows that
        // the program asks for the tighter mode itself.
        QTest::newRow("no cache folder") << 0 << 0700;
        QTest::newRow("an open cache folder") << 0755 << 0755;
    }
    void keptIndexIsTheUsersAlone() {
        QFETCH(int, cacheMode);
        QFETCH(int, cacheModeAfter);
        // A list large enough to be kept: every four letters of a to p.
        QTemporaryDir scratch;
        QByteArray words;
        // Each group of four bits of i picks one letter: 0x0123 gives 0, 1, 2, 3 and so "abcd".
        // That makes 65,536 different words, 327,680 bytes with their newlines.
        for (int i = 0; i < 16 * 16 * 16 * 16; ++i) {
            for (int shift = 12; shift >= 0; shift -= 4)
                words += char('a' + (i >> shift & 15));
            words += '\n';
        }
        const QString list = scratch.filePath("words.txt");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(words), words.size());
        // Writes out what is still buffered. The program would otherwise read a list that lacks
        // its end.
        file.close();
        const QString home = scratch.filePath("home");
        QVERIFY(QDir().mkdir(home));
        if (cacheMode != 0) {
            QVERIFY(QDir().mkdir(home + "/.cache"));
            // Set separately, because the mode that mkdir gives depends on the umask under which
            // the tests happen to run.
            QCOMPARE(::chmod(QFile::encodeName(home + "/.cache").constData(), cacheMode), 0);
        }

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Enough to move the cache, as initTestCase has removed XDG_CACHE_HOME from the
        // environment copied here.
        env.insert("HOME", home);
        process.setProcessEnvironment(env);
        // Runs in the child process just before the program starts, so the umask of the test
        // program itself stays as it was.
        process.setChildProcessModifier([] { ::umask(022); });
        process.start(FindPath, {"--words", list, "dcba"});
        const Run run = finished(process, {});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("\nABCD ("), qPrintable(run.out.left(200)));
        QCOMPARE(modeOf(home + "/.cache"), cacheModeAfter);
        QCOMPARE(modeOf(home + "/.cache/lexitile"), 0700);
        const QStringList kept =
            QDir(home + "/.cache/lexitile").entryList({"*.index"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // A file made the ordinary way under this umask would be 0644 and readable by other users.
        QCOMPARE(modeOf(home + "/.cache/lexitile/" + kept[0]), 0600);
    }

    void failuresExitWithStatusTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no rack") << QStringList{"--words", "x"} << "no rack given";
        QTest::newRow("missing list")
            << QStringList{"--words", "/nonexistent/list.txt", "CAT"} << "/nonexistent/list.txt";
        QTest::newRow("folder as list") << QStringList{"--words", "/", "CAT"} << "Is a directory";
        QTest::newRow("--words without file") << QStringList{"CAT", "--words"} << "--words";
        QTest::newRow("unknown option") << QStringList{"--frob", "CAT"} << "unknown option --frob";
        QTest::newRow("unknown single-dash option")
            << QStringList{"-x", "CAT"} << "unknown option -x";
        QTest::newRow("--words= empty")
            << QStringList{"--words=", "CAT"} << "--words needs a file name";
        QTest::newRow("an unknown order") << QStringList{"--order", "size", "CAT"}
                                          << "--order needs found, score or alpha, not size";
        // The newline is part of the expected text: with no value given, the message must end
        // after "alpha" and not go on with ", not" and a value.
        QTest::newRow("--order without a value")
            << QStringList{"CAT", "--order"} << "--order needs found, score or alpha\n";
        QTest::newRow("--check without a word") << QStringList{"--check"} << "--check needs a word";
        QTest::newRow("--order with --check") << QStringList{"--check", "--order", "score", "cat"}
                                              << "--order cannot go with --check";
        QTest::newRow("--check after --order=")
            << QStringList{"--order=found", "cat", "--check"} << "--order cannot go with --check";
        QTest::newRow("--check= with a value")
            << QStringList{"--check=cat"} << "Unexpected value after '--check'";
        QTest::newRow("a digit in a pattern") << QStringList{"--pattern", "c1t", "CAT"}
                                              << "--pattern takes letters, ? and * only, not 1";
        QTest::newRow("a bracket in a pattern") << QStringList{"--pattern=[ca]t", "CAT"}
                                                << "--pattern takes letters, ? and * only, not [";
        QTest::newRow("an empty pattern")
            << QStringList{"--pattern=", "CAT"} << "--pattern needs a pattern";
        QTest::newRow("--pattern without a value")
            << QStringList{"CAT", "--pattern"} << "--pattern needs a pattern";
        QTest::newRow("a wildcard among the letters held")
            << QStringList{"--contains", "a?", "CAT"} << "--contains takes letters only, not ?";
        // The "-1" has to be taken as the value of --min-length, and refused as a number, instead
        // of being read as an unknown option.
        QTest::newRow("a length below zero") << QStringList{"--min-length", "-1", "CAT"}
                                             << "--min-length needs a number of letters, not -1";
        QTest::newRow("a length that is no number")
            << QStringList{"--max-length=3x", "CAT"}
            << "--max-length needs a number of letters, not 3x";
        QTest::newRow("more at least than at most")
            << QStringList{"--min-length", "5", "--max-length", "3", "CAT"}
            << "--min-length 5 is more than --max-length 3";
        QTest::newRow("a filter with --check") << QStringList{"--check", "--contains", "a", "cat"}
                                               << "--contains cannot go with --check";
        // The leading slash makes the difference: the message matches only if the program puts a
        // folder in front of the relative name.
        QTest::newRow("relative list named in full")
            << QStringList{"--words", "no-such-list.txt", "CAT"} << "/no-such-list.txt";
    }
    void failuresExitWithStatusTwo() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = runFind(arguments);
        QCOMPARE(run.exitCode, 2);
        // A failure must leave standard output empty, so that a caller who reads only that stream
        // never takes part of an answer for a result.
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // Filters keep, under every key's header line, the unfiltered output's lines whose
    // words pass, in the same order: in each order, in a batch, and in the JSON document.
    // What passes is judged here by the test's own reading of each filter.
    void filtersKeepTheLinesThatPass_data() {
        // "filter" is what the program is given, and the other columns say the same thing for the
        // test's own check. A 0 or an empty text there means that no such filter is set.
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("holding");
        QTest::newRow("? and *") << QStringList{"--pattern", "?a*"} << "?a*" << 0 << 0 << "";
        QTest::newRow("a pattern in small letters, whole")
            << QStringList{"--pattern=tat"} << "tat" << 0 << 0 << "";
        QTest::newRow("* alone") << QStringList{"--pattern", "*"} << "*" << 0 << 0 << "";
        QTest::newRow("stars and a letter")
            << QStringList{"--pattern", "**t*"} << "**t*" << 0 << 0 << "";
        QTest::newRow("a letter beyond ASCII")
            << QStringList{"--pattern", "café"} << "café" << 0 << 0 << "";
        QTest::newRow("? for a letter beyond ASCII")
            << QStringList{"--pattern", "?t?"} << "?t?" << 0 << 0 << "";
        QTest::newRow("at least") << QStringList{"--min-length", "4"} << "" << 4 << 0 << "";
        QTest::newRow("at most") << QStringList{"--max-length=2"} << "" << 0 << 2 << "";
        QTest::newRow("a length of its own")
            << QStringList{"--min-length", "3", "--max-length", "3"} << "" << 3 << 3 << "";
        QTest::newRow("letters held") << QStringList{"--contains", "TC"} << "" << 0 << 0 << "TC";
        QTest::newRow("a letter held twice")
            << QStringList{"--contains", "tt"} << "" << 0 << 0 << "tt";
        QTest::newRow("a letter beyond ASCII held twice")
            << QStringList{"--contains", "Éé"} << "" << 0 << 0 << "éé";
        // All the filters must hold at once. TACT passes with four letters, an A and a T; ATTIC
        // fails for its five letters and ZAX for want of a T.
        QTest::newRow("all four") << QStringList{"--pattern",    "*a*", "--min-length", "3",
                                                 "--max-length", "4",   "--contains",   "t"}
                                  << "*a*" << 3 << 4 << "t";
        QTest::newRow("nothing passes") << QStringList{"--pattern", "q*"} << "q*" << 0 << 0 << "";
    }
    void filtersKeepTheLinesThatPass() {
        QFETCH(QStringList, filter);
        QFETCH(QString, pattern);
        QFETCH(int, fewest);
        QFETCH(int, most);
        QFETCH(QString, holding);
        const QString list = m_dir.filePath("filter-words.txt");
        // The rows share one file, which the first of them writes.
        if (!QFileInfo::exists(list)) {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QString("cat\nact\nat\nta\ntat\ntact\nattic\ntaxi\ntaxa\nax\nzax\n"
                               "caf\u00E9\n\u00E9t\u00E9\nt\u00E9\n")
                           .toUtf8());
        }
        // The pattern as a regular expression: every letter as itself, "?" any one
        // character and "*" any run of them, the whole word in any case.
        QString expression;
        // "?a*" becomes ".a.*", which fits CAT and TAXI but not ACT, whose second letter is C.
        for (const QChar c : pattern)
            expression += c == u'?'   ? QString(".")
                          : c == u'*' ? QString(".*")
                                      : QRegularExpression::escape(c);
        const QRegularExpression wildcard(QRegularExpression::anchoredPattern(expression),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
        const auto passes = [&](const QString& word) {
            // Counts whole characters and not UTF-16 units, which differ for characters beyond
            // U+FFFF.
            const qsizetype letters = word.toUcs4().size();
            if ((fewest > 0 && letters < fewest) || (most > 0 && letters > most))
                return false;
            if (!pattern.isEmpty() && !wildcard.match(word).hasMatch())
                return false;
            const QString folded = word.toCaseFolded();
            // A letter given twice must be in the word twice: for "tt", TAT passes and CAT does
            // not. Both sides are case folded first, so "Éé" asks for two of the same letter.
            for (const QChar letter : holding.toCaseFolded())
                if (folded.count(letter) < holding.toCaseFolded().count(letter))
                    return false;
            return true;
        };
        const auto filtered = [&](const QString& plain) {
            // Looks for the last " (" to cut the score off a word. Headers and empty lines have no
            // word to judge and are kept.
            QString kept;
            for (const QString& line : plain.split(u'\n')) {
                const qsizetype open = line.lastIndexOf(" (");
                if (line.startsWith("== ") || open < 0 || passes(line.left(open)))
                    kept += line + u'\n';
            }
            // The plain text ends with a newline, so split() yields one empty piece at the end,
            // which the loop gave a newline as well: "a\n" became "a\n\n". This takes the extra
            // one off.
            kept.chop(1);
            return kept;
        };
        const QByteArray racks = QString("TACTIA?\ncafé\nÉTÉ\ntax?\n").toUtf8();
        for (const QString order : {"found", "score", "alpha"}) {
            const QStringList arguments{"--words", list, "--order", order, "-", "1A3", "000"};
            const Run plain = runFind(arguments, racks);
            QCOMPARE(plain.exitCode, 0);
            // Makes sure that the unfiltered answer has words beyond ASCII, without which the rows
            // about them would prove nothing.
            QVERIFY(plain.out.contains("CAFÉ (") && plain.out.contains("ÉTÉ ("));
            const Run run = runFind(filter + arguments, racks);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.out, filtered(plain.out));
            QVERIFY(run.out.count("== ") == plain.out.count("== "));

            const Run json = runFind(QStringList{"--json"} + filter + arguments, racks);
            const QJsonObject top = QJsonDocument::fromJson(json.out.toUtf8()).object();
            QString rebuilt;
            for (const QJsonValue rack : top["racks"].toArray()) {
                for (const QJsonValue key : rack["keys"].toArray()) {
                    rebuilt += "== " + key["key"].toString() + " ==\n";
                    for (const QJsonValue word : key["words"].toArray())
                        rebuilt += QStringLiteral("%1 (%2)\n")
                                       .arg(word["word"].toString())
                                       .arg(word["score"].toInt());
                }
                rebuilt += u'\n';
            }
            QCOMPARE(rebuilt, run.out);
            // The document repeats the pattern as it was written, small letters included. Without
            // that filter, a missing member reads as an empty text, or as 0 for the length, just
            // as the columns have it.
            QCOMPARE(top["filter"].toObject()["pattern"].toString(), pattern);
            QCOMPARE(top["filter"].toObject()["minLength"].toInt(), fewest);
        }
    }

    void helpGoesToStandardOutput() {
        const Run run = runFind({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Usage: lexitile-find"));
        QVERIFY(run.out.contains("\nExit status:\n  0  all went well\n  1  some key"));
    }
};

// Builds a main() with a QCoreApplication, so the tests need no display. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLexitileFind)
#include "test_lexitile_find.moc"
