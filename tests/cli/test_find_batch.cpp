// lexitile-find's batch on one core and on several: the same bytes whatever the number of
// cores it may use, racks in the order of their lines; a broken pipe and a failed write
// end the run as they do on one core; and each answer is out before the program waits for
// the next rack.

#include "search/result_order.h"
#include "search/search_engine.h"
#include "words/word_index.h"
#include "words/word_list_loader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include <sched.h>

using namespace lexitile;

namespace {

const QString FindPath = QStringLiteral(LEXITILE_FIND_PATH);
const QString ListPath = QStringLiteral(LEXITILE_DEFAULT_WORDS);

const WordIndex& defaultIndex() {
    static const WordIndex index = [] {
        WordIndexOptions options;
        options.cacheFolder.clear();
        return LoadWordIndex(ListPath, options).index;
    }();
    return index;
}

// The first `count` cores of those this test may use (fewer when it may use fewer).
cpu_set_t firstCores(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t first;
    CPU_ZERO(&first);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&first) < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &first);
    }
    return first;
}

struct Run {
    bool normalExit = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts program on the first `cores` cores, in a home of its own.
void startOn(QProcess& process, int cores, const QString& home, const QString& program,
             const QStringList& arguments) {
    const cpu_set_t set = firstCores(cores);
    process.setChildProcessModifier([set] { sched_setaffinity(0, sizeof set, &set); });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
}

Run finished(QProcess& process, const QByteArray& input) {
    if (!process.waitForStarted())
        qFatal("the program did not start");
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300000))
        qFatal("the program did not finish");
    Run run;
    run.normalExit = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A batch of hostile lines, always the same: racks of the game's tiles in any case with
// "?" blanks, long pasted racks, empty lines, a line too long to take and one just short
// enough, invalid UTF-8, a NUL, characters outside ASCII, and every line end.
struct Batch {
    QByteArray input;
    QList<QByteArray> lines; // as the program takes them
    QList<bool> refused;
};

Batch hostileBatch() {
    static const QByteArray bag =
        "AAAAAAAAABBCCDDDDEEEEEEEEEEEEFFGGGHHIIIIIIIIIJKLLLLMMNNNNNNOOOOOOOOPPQRRRRRRSSSSTTTTTTUUUU"
        "VVWWXYYZ??";
    static const QByteArray oddLines[] = {
        "",
        "retains",
        "QUIZ?\xC3\xA9",
        "\xC3\x28zax\xE2\x80\xAE",
        QByteArray("ax\0zt", 5),
        "\t cat ",
        "ETAOINSHRDLCUMWFG",
        "RETAINSLODEUM??",
        QByteArray(2000, '.'),
    };
    std::mt19937 random(27);
    Batch batch;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 400; ++i) {
        QByteArray line;
        bool refused = false;
        if (i == 150) {
            line = QByteArray(1024 * 1024 + 1, 'a');
            refused = true;
        } else if (i == 151) {
            line = QByteArray(1024 * 1024, '.');
        } else if (i % 25 == 3) {
            line = oddLines[(i / 25) % std::size(oddLines)];
        } else {
            for (int t = 0; t < 7; ++t) {
                const char tile = bag[static_cast<qsizetype>(random() % bag.size())];
                line += random() % 5 == 0 ? char(tile | 0x20) : tile;
            }
        }
        batch.lines.append(refused ? QByteArray() : line);
        batch.refused.append(refused);
        batch.input += line;
    }
    // A lone CR before an empty line would end it as a CR LF.
    QByteArray input;
    qsizetype from = 0;
    for (qsizetype i = 0; i < batch.lines.size(); ++i) {
        const qsizetype length = batch.refused[i] ? 1024 * 1024 + 1 : batch.lines[i].size();
        const bool beforeEmpty =
            i + 1 < batch.lines.size() && batch.lines[i + 1].isEmpty() && !batch.refused[i + 1];
        input += batch.input.mid(from, length) + ends[random() % (beforeEmpty ? 2 : 3)];
        from += length;
    }
    batch.input = input;
    return batch;
}

const QStringList BatchKeys{"2F3", "2f3", "000"};

// What one core has always printed for the batch: each rack's lines and an empty line.
QByteArray expectedText(const Batch& batch) {
    WordSearch search(defaultIndex());
    QByteArray out;
    for (qsizetype i = 0; i < batch.lines.size(); ++i) {
        if (!batch.refused[i]) {
            QString rack = QString::fromUtf8(batch.lines[i]);
            for (QChar& c : rack)
                c = c == u'?' ? QChar(u' ') : c.toUpper();
            const QStringList lines = OrderedResultLines(
                search.search(rack, BatchKeys, [](const QString&) {}), ResultOrder::Found);
            out += (lines.join(u'\n') + u'\n').toUtf8();
        }
        out += '\n';
    }
    return out;
}

} // namespace

class TestFindBatch : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

    Run runBatch(int cores, const QStringList& options, const QByteArray& input) {
        QProcess process;
        startOn(process, cores, m_home.path(), FindPath,
                QStringList{"--words", ListPath} + options + QStringList{"-"} + BatchKeys);
        return finished(process, input);
    }

    // Runs command in bash on the first `cores` cores, with $FIND the program, $LIST the
    // word list and $OUT a file of the home.
    Run bash(int cores, const QString& command, const QByteArray& input) {
        QProcess process;
        startOn(process, cores, m_home.path(), QStringLiteral("/bin/bash"),
                {"-c", "FIND=\"$0\" LIST=\"$1\" OUT=\"$2\"; " + command, FindPath, ListPath,
                 outPath()});
        return finished(process, input);
    }
    QString outPath() const { return m_home.filePath(QStringLiteral("batch.out")); }

private slots:
    void initTestCase() {
        // The index is kept in this home's cache folder by a first run, for the others.
        QVERIFY(runBatch(1, {}, "cat\n").exitCode == 1);
    }

    void sameBytesOnAnyNumberOfCores_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("lines") << QStringList{};
        QTest::newRow("score order") << QStringList{"--order", "score"};
        QTest::newRow("json") << QStringList{"--json", "--order", "alpha"};
    }
    void sameBytesOnAnyNumberOfCores() {
        QFETCH(QStringList, options);
        const Batch batch = hostileBatch();
        const Run one = runBatch(1, options, batch.input);
        QVERIFY(one.normalExit);
        QCOMPARE(one.exitCode, 1); // the refused key and the line too long
        QCOMPARE(one.err, QByteArray("Invalid \"Available Targets\" key: 2f3\n"
                                     "lexitile-find: line 151 of standard input is longer than "
                                     "1 MiB: refused\n"));
        if (options.isEmpty())
            QCOMPARE(one.out, expectedText(batch));
        else if (options.contains("--json"))
            QVERIFY(!QJsonDocument::fromJson(one.out).isNull());
        for (const int cores : {2, 8}) {
            const Run many = runBatch(cores, options, batch.input);
            QVERIFY(many.normalExit);
            QCOMPARE(many.exitCode, one.exitCode);
            QCOMPARE(many.err, one.err);
            QCOMPARE(many.out.count('\n'), one.out.count('\n'));
            QVERIFY2(many.out == one.out, qPrintable(QStringLiteral("on %1 cores").arg(cores)));
        }
    }

    // A reader that goes away ends the run by SIGPIPE, as it always has; with SIGPIPE
    // ignored, by the failed write, told, with status 2.
    void brokenPipe_data() {
        QTest::addColumn<int>("cores");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("err");
        const QByteArray told = "lexitile-find: cannot write standard output: Broken pipe\n";
        for (const int cores : {1, 8}) {
            QTest::addRow("default, %d cores", cores)
                << cores << "" << QByteArray("141\n") << QByteArray();
            QTest::addRow("ignored, %d cores", cores)
                << cores << "trap '' PIPE; " << QByteArray("2\n") << told;
        }
    }
    void brokenPipe() {
        QFETCH(int, cores);
        QFETCH(QString, signal);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, err);
        QByteArray racks;
        for (int i = 0; i < 3000; ++i)
            racks += "RETAINS\n";
        const Run run = bash(cores,
                             signal + "\"$FIND\" --words \"$LIST\" - 2F3 000 | head -c 100 "
                                      ">/dev/null; echo \"${PIPESTATUS[0]}\"",
                             racks);
        QCOMPARE(run.out, status);
        QCOMPARE(run.err, err);
    }

    // Output past a file size limit stops the batch with the failure told; what went out is
    // the beginning of the whole answer.
    void failedWriteStopsTheBatch() {
        QByteArray racks;
        for (int i = 0; i < 400; ++i)
            racks += "RETAINS\nLODEUM?\n";
        const Run whole = runBatch(1, {}, racks);
        for (const int cores : {1, 8}) {
            QFile::remove(outPath());
            const Run run =
                bash(cores, "ulimit -f 8; \"$FIND\" --words \"$LIST\" - 2F3 000 >\"$OUT\"; echo $?",
                     racks);
            QCOMPARE(run.out, QByteArray("2\n"));
            QCOMPARE(run.err,
                     QByteArray("lexitile-find: cannot write standard output: File too large\n"));
            QFile file(outPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray kept = file.readAll();
            QCOMPARE(kept.size(), 8 * 1024);
            QVERIFY(whole.out.startsWith(kept));
        }
    }

    // A reader that gives the racks one at a time, each once the last one's answer is in,
    // has every answer before it gives the next rack.
    void answerComesBeforeTheNextRack_data() {
        QTest::addColumn<int>("cores");
        QTest::newRow("1 core") << 1;
        QTest::newRow("8 cores") << 8;
    }
    void answerComesBeforeTheNextRack() {
        QFETCH(int, cores);
        QProcess process;
        startOn(process, cores, m_home.path(), FindPath, {"--words", ListPath, "-", "000"});
        QVERIFY(process.waitForStarted());
        QByteArray got;
        for (const char* rack : {"CAT\n", "ZAX\n", "QI\n"}) {
            process.write(rack);
            QElapsedTimer clock;
            clock.start();
            // Each answer ends in the empty line after its list.
            while (!got.endsWith("\n\n") && clock.elapsed() < 60000)
                if (process.waitForReadyRead(1000))
                    got += process.readAllStandardOutput();
            QVERIFY2(got.endsWith("\n\n"), rack);
            got += "|";
        }
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QByteArray expected;
        for (const char* rack : {"CAT", "ZAX", "QI"})
            expected +=
                (SearchKeys(defaultIndex(), rack, {"000"}, {}).join(u'\n') + "\n\n|").toUtf8();
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestFindBatch)
#include "test_find_batch.moc"
