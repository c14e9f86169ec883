// lexitile-find run as a program: its output against the search's own lines, the
// standard-input mode, messages and exit codes.

#include "search/search_engine.h"
#include "search/word_index.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lexitile;

namespace {

// The result of one finished program run. An exitCode of -1 means that the program did not end
// normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end and collects both output streams. A program that cannot start or
// hangs for a minute stops the whole test run through qFatal, as there would be no result to
// compare.
Run runFind(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral(LEXITILE_FIND_PATH), arguments);
    if (!process.waitForStarted())
        qFatal("lexitile-find did not start");
    process.write(input);
    // Closing the channel gives the program its end of input; without it, a run that reads racks
    // from standard input would wait for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("lexitile-find did not finish");
    Run run;
    // A crash becomes -1, which matches neither the 0 nor the 2 that the tests expect.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every line ends with a newline, the last one too, and an empty list gives empty text.
QString linesText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    return text;
}

// The same entries go into the list file and into the index behind expected(), so any difference
// comes from the program's handling of files, arguments or output.
const QStringList kEntries{"cat",  "Act",  "at", "ta",  "quiz",
                           "QUIT", "taxi", "ax", "zax", "caf\u00E9"};

} // namespace

class TestLexitileFind : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_listPath;

    // Each call starts with a fresh found set, so the words of one rack do not hide those of
    // another. The message sink is empty, as the callers pass valid keys only.
    QStringList expected(const QString& rack, const QStringList& keys) const {
        const WordIndex index(kEntries);
        FoundWordSet found;
        return SearchKeys(index, found, rack, keys, {});
    }

private slots:
    // Qt Test runs this before the test methods, which need the list file. The entries are joined
    // by CR LF with nothing after the last, so the program must cope with both the carriage
    // returns and an unterminated last line. The file is closed, and so fully written, when the
    // method returns.
    void initTestCase() {
        m_listPath = m_dir.filePath("words.txt");
        QFile file(m_listPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kEntries.join("\r\n").toUtf8());
    }

    // "written" is the rack as typed on the command line, "rack" the form in which the search
    // should receive it: capitals, with a space for each blank.
    void printsTheSearchLines_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("rack");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("no key means 000") << "CAT"
                                          << "CAT" << QStringList{};
        QTest::newRow("keys in order") << "CAT"
                                       << "CAT" << QStringList{"1A1", "000"};
        QTest::newRow("lower case and ? blank") << "tq?i"
                                                << "TQ I" << QStringList{"0Z3", "000", "9X9"};
        // A typed space and a question mark both mean a blank, while the dot is passed on as it
        // is.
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

    // A bad key is no failure of the run: it costs one line on standard error, and the remaining
    // keys are still searched with status 0. The list is also given in the "--words=" form here.
    void invalidKeyIsReportedAndSkipped() {
        const Run run = runFind({"--words=" + m_listPath, "CAT", "2f3", "000"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString("Invalid \"Available Targets\" key: 2f3\n"));
        QCOMPARE(run.out, linesText(expected("CAT", {"000"})));
    }

    void readsRacksFromStandardInput() {
        // A rack of "-" makes each input line a rack of its own, searched with all the keys. The
        // empty third line counts as a rack and gets its headers; the final newline does not start
        // a fifth.
        const Run run = runFind({"--words", m_listPath, "-", "0X2", "000"}, "cat\r\nzax\n\nq?it\n");
        QCOMPARE(run.exitCode, 0);
        QString wanted;
        // An empty line follows the output of each rack.
        for (const QString& rack : QStringList{"CAT", "ZAX", "", "Q IT"})
            wanted += linesText(expected(rack, {"0X2", "000"})) + u'\n';
        QCOMPARE(run.out, wanted);
    }

    // Without --words the program uses its own list, whose full content this test does not know.
    // It therefore checks only the header and one word that the list must hold.
    void readsTheListBesideTheProgram() {
        const Run run = runFind({"RETAINS", "2F3"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("== 2F3 ==\n"));
        QVERIFY(run.out.contains("\nAFTER (8)\n"));
    }

    void failuresExitWithStatusTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The missing rack is what must be reported, although this test never creates a list named
        // x.
        QTest::newRow("no rack") << QStringList{"--words", "x"} << "no rack given";
        QTest::newRow("missing list")
            << QStringList{"--words", "/nonexistent/list.txt", "CAT"} << "/nonexistent/list.txt";
        // The expected words are the system's own error text for reading a folder as a file.
        QTest::newRow("folder as list") << QStringList{"--words", "/", "CAT"} << "Is a directory";
        // Here --words is the last argument, so no file name follows it.
        QTest::newRow("--words without file") << QStringList{"CAT", "--words"} << "--words";
        QTest::newRow("unknown option") << QStringList{"--frob", "CAT"} << "--frob";
    }
    // Standard output must stay empty on failure, so that a reader of the output never takes an
    // error for results.
    void failuresExitWithStatusTwo() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = runFind(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void helpGoesToStandardOutput() {
        const Run run = runFind({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Usage: lexitile-find"));
    }
};

// Needs no display, as only a core application is created. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLexitileFind)
#include "test_lexitile_find.moc"
