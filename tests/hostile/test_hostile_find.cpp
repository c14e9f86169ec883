// Hostile inputs through the lexitile-find program: huge, broken or impossible word
// lists, pasted racks, a thousand keys and a thousand racks. Each run must end with the
// right exit status and message, and print exactly what the search gives.

#include "hostile_cases.h"
#include "search/search_engine.h"
#include "words/word_index.h"
#include "words/word_list.h"
#include "words/word_list_loader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString FindPath = QStringLiteral(LEXITILE_FIND_PATH);

// Loads the default list on the first call and hands the same index to every later one, so the
// thousand-odd searches in the row tables pay for a single load.
const lexitile::WordIndex& defaultIndex() {
    static const lexitile::WordIndex index = [] {
        lexitile::WordIndexOptions options;
        options.cacheFolder.clear();
        return lexitile::LoadWordIndex(lexitile::hostile::defaultWordListPath(), options).index;
    }();
    return index;
}

// What the program must print for one rack: the search's lines, "?" read as a blank.
QByteArray searchOutput(QString rack, const QStringList& keys, QStringList* messages = nullptr) {
    // The rack is a by-value copy, so the caller can still pass its own text to the program:
    // "RETAIN?" is searched here as "RETAIN " while the child process receives the question mark.
    for (QChar& c : rack) {
        if (c == u'?')
            c = QChar(u' ');
        else
            c = c.toUpper();
    }
    // The expected text comes from a search inside the test process, not from stored output, so a
    // row checks that the program passes racks, keys and messages through unchanged.
    const QStringList lines =
        lexitile::SearchKeys(defaultIndex(), rack, keys, [messages](const QString& m) {
            if (messages)
                messages->append(m);
        });
    // Each line ends in a newline, the last included; with no lines at all the result is a single
    // newline.
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// A long rack in lower case with a "?" at positions 4, 13, 22 and so on. Length 20 gives
// "etao?nshrdlcu?wfgypb" with two blanks, 40 gives four and 60 gives seven. The program gets the
// lower case form, while searchOutput() searches it in capitals.
QString pastedRack(int length) {
    static const QString letters = QStringLiteral("etaoinshrdlcumwfgypbvkjxqz");
    QString rack;
    for (int i = 0; i < length; ++i)
        rack += i % 9 == 4 ? QChar(u'?') : letters[i % letters.size()];
    return rack;
}

// Eight keys repeated in order, 125 times each, so the search must cope with duplicates as well as
// with the number of keys.
QStringList thousandKeys() {
    const QStringList pattern{QStringLiteral("2F3"), QStringLiteral("2f3"), QStringLiteral("000"),
                              QStringLiteral("9Z9"), QStringLiteral("X"),   QStringLiteral("0T7"),
                              QStringLiteral("3S3"), QStringLiteral("1A1")};
    QStringList keys;
    for (int i = 0; i < 1000; ++i)
        keys.append(pattern[i % pattern.size()]);
    return keys;
}

} // namespace

class TestHostileFind : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row, so the two names must change together.
    void wordListFiles_data();
    void wordListFiles();
    void pastedRacksAndKeys_data();
    void pastedRacksAndKeys();
};

// An empty errHas means that standard error must stay empty. The values of a row must match the
// columns in order and type: a bare literal is stored as a QString, hence the explicit QByteArray
// for out.
void TestHostileFind::wordListFiles_data() {
    QTest::addColumn<QString>("hostileCase"); // makes the --words file
    QTest::addColumn<QString>("rack");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("errHas");

    QTest::newRow("two million entries")
        << "big-list"
        << "CAT" << 0 << QByteArray("== 000 ==\nCAT (5)\nACT (5)\n") << "";
    // A list that yields no word for the rack is still a success: the heading of the key is
    // printed alone, with exit code 0.
    QTest::newRow("one 1 MB line") << "long-line"
                                   << "ABCDEFG" << 0 << QByteArray("== 000 ==\n") << "";
    QTest::newRow("empty file") << "empty"
                                << "RETAINS" << 0 << QByteArray("== 000 ==\n") << "";
    // From here on the list cannot be read: exit code 2, nothing on standard output, and the
    // reason on standard error.
    QTest::newRow("folder") << "folder"
                            << "CAT" << 2 << QByteArray() << "Is a directory";
    QTest::newRow("named pipe") << "fifo"
                                << "CAT" << 2 << QByteArray() << "not a regular file";
    QTest::newRow("link to a device") << "device"
                                      << "CAT" << 2 << QByteArray() << "not a regular file";
    QTest::newRow("unreadable") << "unreadable"
                                << "CAT" << 2 << QByteArray() << "Permission denied";
}

void TestHostileFind::wordListFiles() {
    QFETCH(QString, hostileCase);
    QFETCH(QString, rack);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, errHas);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const lexitile::hostile::Case* input = lexitile::hostile::findCase(hostileCase);
    QVERIFY(input);
    // Only the prepare step of the case is used; the child process takes the place of its run
    // step. The path below must match the file name that prepare writes.
    input->prepare(QDir(scratch.path()));
    const QString list = scratch.filePath(QStringLiteral("Allwords.txt"));

    QString program = FindPath;
    QStringList args{QStringLiteral("--words"), list, rack};
    if (hostileCase == QStringLiteral("unreadable") && ::geteuid() == 0) {
        // Root reads any file: run the program as nobody to see what a user sees.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root and setpriv is missing: permissions cannot be shown");
        // setpriv switches user and group, drops the supplementary groups of root, then runs the
        // program with the arguments built above.
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), FindPath} +
               args;
        program = setpriv;
    }
    QProcess find;
    find.start(program, args);
    QVERIFY(find.waitForStarted());
    find.closeWriteChannel();
    // Ten minutes, in milliseconds. When a check fails the function returns, and the QProcess
    // destructor kills a child that is still running.
    QVERIFY2(find.waitForFinished(600000), "lexitile-find did not end");
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(find.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(find.readAllStandardError());
    QCOMPARE(find.exitCode(), exitCode);
    QCOMPARE(find.readAllStandardOutput(), out);
    if (errHas.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
    } else {
        // The message must give the path of the list besides the reason.
        QVERIFY2(err.contains(errHas) && err.contains(list), qPrintable(err));
    }
}

void TestHostileFind::pastedRacksAndKeys_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode"); // 1 when some key was invalid

    const QStringList crossing{QStringLiteral("2F3"), QStringLiteral("0T7")};
    for (const int length : {20, 40, 60}) {
        const QString rack = pastedRack(length);
        QTest::addRow("pasted rack of %d", length)
            << QStringList{rack} + crossing << QByteArray() << searchOutput(rack, crossing)
            << QByteArray() << 0;
    }
    {
        // The messages collected by the search become the expected standard error, one per line,
        // and the output for the remaining keys must still be complete.
        const QStringList keys = thousandKeys();
        QStringList messages;
        const QByteArray out = searchOutput(QStringLiteral("RETAIN?"), keys, &messages);
        QTest::newRow("a thousand keys")
            << QStringList{QStringLiteral("RETAIN?")} + keys << QByteArray() << out
            << (messages.join(u'\n') + u'\n').toUtf8() << 1;
    }
    {
        // A thousand racks on standard input, some with blanks, CR LF line ends among them.
        QByteArray in;
        QByteArray out;
        const QString tiles = QStringLiteral("AEIOURSTLNCDPMGBHY");
        // Rack 0 is "?RCBITP". Seven consecutive values of i + j hold at most one multiple of 23,
        // so a rack has one blank or none. Every third rack, from the first, ends in CR LF, and
        // its expected output is that of the rack without the CR.
        for (int i = 0; i < 1000; ++i) {
            QString rack;
            for (int j = 0; j < 7; ++j)
                rack += (i + j) % 23 == 0 ? QChar(u'?') : tiles[(i * 7 + j * 5) % tiles.size()];
            in += rack.toUtf8() + (i % 3 == 0 ? "\r\n" : "\n");
            // An extra newline is expected after the results of each rack read from standard
            // input.
            out += searchOutput(rack, {QStringLiteral("2F3")}) + '\n';
        }
        QTest::newRow("a thousand racks") << QStringList{QStringLiteral("-"), QStringLiteral("2F3")}
                                          << in << out << QByteArray() << 0;
    }
}

void TestHostileFind::pastedRacksAndKeys() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    QProcess find;
    // The program is given the same list that defaultIndex() loads; otherwise the two outputs
    // could not be compared.
    find.start(FindPath,
               QStringList{QStringLiteral("--words"), lexitile::hostile::defaultWordListPath()} +
                   args);
    QVERIFY(find.waitForStarted());
    // QProcess buffers the input, and closing the channel takes effect once all of it is written.
    // Waiting for the end also collects both output streams, so a child with much to print does
    // not block on a full pipe.
    find.write(in);
    find.closeWriteChannel();
    QVERIFY2(find.waitForFinished(600000), "lexitile-find did not end");
    QCOMPARE(find.exitStatus(), QProcess::NormalExit);
    QCOMPARE(find.exitCode(), exitCode);
    const QByteArray gotErr = find.readAllStandardError();
    QCOMPARE(gotErr, err);
    const QByteArray gotOut = find.readAllStandardOutput();
    QCOMPARE(gotOut.count('\n'), out.count('\n'));
    QVERIFY(gotOut == out); // whole lists compared; the line count above says where it differs
}

QTEST_GUILESS_MAIN(TestHostileFind)
#include "test_hostile_find.moc"
