// The window program's command line: --help and --version answered where no display is,
// one sentence instead of a crash when there is no display for the window, usage errors,
// and --words naming the list the window reads.

#include "package_tools.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace lexitile::packaging;

namespace {

// The program under test, at the path given by the build.
const QString Window = QStringLiteral(LEXITILE_WINDOW_PATH);

// A program that opens its window instead of answering is stopped after this long.
constexpr int AnswerTimeoutMs = 20000;

// Compared with the whole of standard error, so the wording must match the program's exactly. The
// two literals form a single line, with its newline at the end.
const QByteArray NoDisplay = "Lexitile: there is no graphical display to open the window on: "
                             "start it from a desktop session, or run it under xvfb-run.\n";

// An environment with no display of any kind, plus the given variables.
QProcessEnvironment withoutDisplay(const QString& home, const QStringList& extra = {}) {
    // Starts from the environment the other tests use and takes the display out of it, so the
    // order of the steps matters: the extra variables go in last and can put back a name removed
    // here.
    QProcessEnvironment env = cleanEnvironment(home);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    // The home folder is also the runtime folder: a Wayland socket is looked for there, and this
    // folder has none.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // Split at the first equals sign: "QT_QPA_PLATFORM=wayland;xcb" gives the name QT_QPA_PLATFORM
    // and the value "wayland;xcb". Later equals signs stay in the value.
    for (const QString& assignment : extra)
        env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    return env;
}

} // namespace

// Most slots start the program through run() and compare its exit code and output; they differ
// mainly in the environment, which comes from withoutDisplay() or, with the offscreen platform,
// from cleanEnvironment(). Exit code 2 is expected for a missing display, for wrong usage and for
// an answer that cannot be written.
class TestWindowCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void answersWithoutDisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("outStart");
        QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: ");
        QTest::newRow("-h") << QStringList{"-h"} << QByteArray("Usage: ");
        // The version is written out here and in the next row, so both have to change along with
        // the program's.
        QTest::newRow("--version") << QStringList{"--version"} << QByteArray("Lexitile 2.0.0\n");
        // The value xcb must be taken as part of the Qt option and not as an argument, and the
        // version must be told although that platform could not open a window here.
        QTest::newRow("-v after a Qt option")
            << QStringList{"-platform", "xcb", "-v"} << QByteArray("Lexitile 2.0.0\n");
    }
    void answersWithoutDisplay() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, outStart);
        const RunResult r =
            run(Window, args, m_home.path(), withoutDisplay(m_home.path()), AnswerTimeoutMs);
        QVERIFY2(succeeded(r), qPrintable(describe(r)));
        QVERIFY2(r.out.startsWith(outStart), r.out.constData());
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        // The version rows share this function, so the start of the expected output tells which
        // rows should list the options.
        if (outStart.startsWith("Usage"))
            QVERIFY2(r.out.contains("\n  --words <file>"), r.out.constData());
    }

    // An answer that cannot be written is told and fails, as lexitile-find's does.
    void answerToAFullDiskFails_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("--help") << "--help";
        QTest::newRow("--version") << "--version";
    }
    // Writing to /dev/full fails as on a disk with no space left. QProcess is used directly
    // because standard output has to go to that device instead of being collected.
    void answerToAFullDiskFails() {
        QFETCH(QString, option);
        QProcess window;
        window.setProcessEnvironment(withoutDisplay(m_home.path()));
        window.setStandardOutputFile(QStringLiteral("/dev/full"));
        window.start(Window, {option});
        // False as well when the program could not be started, so the exit status below belongs to
        // a run that ended.
        QVERIFY(window.waitForFinished(AnswerTimeoutMs));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 2);
        QCOMPARE(window.readAllStandardError(),
                 QByteArray("Lexitile: cannot write standard output: No space left on device\n"));
    }

    void noDisplayIsOneSentence_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        QTest::newRow("nothing set") << QStringList{} << QStringList{};
        QTest::newRow("X chosen, no DISPLAY")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"};
        // The option wins over the variable: offscreen alone would open a window, so the message
        // shows that xcb was the platform considered.
        QTest::newRow("-platform xcb over offscreen")
            << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"};
        // The variable names a socket that does not exist, so a set WAYLAND_DISPLAY must not be
        // taken as proof of a display.
        QTest::newRow("Wayland session without its socket")
            << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-lexitile-test"};
        // Qt takes a semicolon-separated list and tries its platforms in turn; the message is due
        // when none of them can be used.
        QTest::newRow("a list of platforms, none there")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb"};
        // The list does not exist either, but the expected text speaks of the display alone.
        QTest::newRow("--words is no help")
            << QStringList{"--words", "/nonexistent"} << QStringList{};
    }
    void noDisplayIsOneSentence() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        const RunResult r =
            run(Window, args, m_home.path(), withoutDisplay(m_home.path(), env), AnswerTimeoutMs);
        // Checked first, since the exit status of a program that did not start says nothing.
        QVERIFY(r.started);
        QCOMPARE(r.status, QProcess::NormalExit); // Qt's own failure aborts
        QCOMPARE(r.exitCode, 2);
        // An exact match, so messages of Qt's own about the missing platform would fail the test.
        QCOMPARE(r.err, NoDisplay);
        QVERIFY(r.out.isEmpty());
    }

    // Told the same with a display (offscreen) and without one, before the display is
    // looked for.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<bool>("display");
        // A local table, so that each case is written once and becomes two rows below.
        const struct {
            const char* name;
            QStringList args;
            QByteArray firstLine;
        } cases[] = {
            {"unknown option", {"--frob"}, "Lexitile: Unknown option 'frob'.\n"},
            {"unknown short option", {"-x"}, "Lexitile: Unknown option 'x'.\n"},
            {"unknown option, one dash", {"-bogus"}, "Lexitile: Unknown option 'bogus'.\n"},
            {"an argument", {"Allwords.txt"}, "Lexitile: unexpected argument 'Allwords.txt'\n"},
            {"an argument after a Qt option",
             {"-style", "fusion", "extra"},
             "Lexitile: unexpected argument 'extra'\n"},
            {"--words without file", {"--words"}, "Lexitile: Missing value after '--words'.\n"},
            {"--words= empty", {"--words="}, "Lexitile: --words needs a file name\n"},
            {"a Qt option without its value",
             {"-style"},
             "Lexitile: Missing value after '-style'.\n"},
        };
        // The suffix keeps the row names apart. Eight cases give sixteen rows, and a pair shares
        // its expected line, so the answer may not depend on the display.
        for (const auto& c : cases) {
            QTest::addRow("%s, offscreen", c.name) << c.args << c.firstLine << true;
            QTest::addRow("%s, no display", c.name) << c.args << c.firstLine << false;
        }
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, firstLine);
        QFETCH(bool, display);
        const QProcessEnvironment env =
            display ? cleanEnvironment(m_home.path()) : withoutDisplay(m_home.path());
        const RunResult r = run(Window, args, m_home.path(), env, AnswerTimeoutMs);
        QVERIFY(r.started);
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 2);
        // The hint is the same for each case, so the table holds just the first line. The
        // comparison covers the whole of standard error and leaves no room for a message about the
        // display.
        QCOMPARE(r.err, firstLine + "Try 'Lexitile --help' for the options.\n");
    }

    void wordsNamesTheListRead() {
        QTemporaryDir lists;
        QVERIFY(lists.isValid());
        // The space in the name shows that the option's value is taken whole.
        QFile list(lists.filePath(QStringLiteral("my words.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("cat\nact\n");
        // The words must be on disk before the program opens the file.
        list.close();
        QProcessEnvironment env = cleanEnvironment(m_home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        QByteArray err;
        // A relative name is taken from the working folder.
        const QString trouble = windowReadsAndRuns(
            Window, {QStringLiteral("--words"), QStringLiteral("my words.txt")}, env, lists.path(),
            lists.path(), QStringLiteral("my words.txt"), &err);
        // An empty text means that the window ran with the expected list; otherwise it is the
        // reason for the failure.
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    }

private:
    // Serves as home, and in most tests as working folder and runtime folder too.
    QTemporaryDir m_home;
};

// Without a GUI application, the test program can itself run where there is no display.
QTEST_GUILESS_MAIN(TestWindowCommandLine)
#include "test_window_command_line.moc"
