// Progress of a long load: the small window shown before the main one, and the line on a
// terminal that lexitile-find writes.

#include "app/load_progress.h"
#include "cli/terminal_progress.h"
#include "words/word_list_loader.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace lexitile;

namespace {

// The labels of a window, top to bottom.
QStringList labelTexts(const QWidget* window) {
    // The order comes from the child objects' order in the window, not from their positions on
    // screen, so the expected list in windowShowsTheFileAndABar depends on how the labels are
    // added.
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// A pseudo-terminal: what is written to slave() can be read back from the master side.
class Terminal {
public:
    Terminal() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test's own controlling terminal.
        // The master must be granted and unlocked before the slave can be opened by name.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            qFatal("no pseudo-terminal");
        // The slave stays open as long as the object, so reading a drained master reports "nothing
        // yet" rather than a hang-up.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        ::fcntl(m_master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        ::close(m_slave);
        ::close(m_master);
    }
    // The descriptor is lent: the destructor closes it, so a user must not.
    int slave() const { return m_slave; }
    // Reading consumes the output, so a second call returns just what was written since the first.
    // The master does not block, which ends the loop with -1 once nothing is left.
    QByteArray written() const {
        QByteArray all;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    }

private:
    int m_master = -1;
    int m_slave = -1;
};

} // namespace

class TestLoadProgress : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void windowShowsTheFileAndABar() {
        const QString path = m_dir.filePath("Allwords.txt");
        {
            // The 0 lets the first report show the window at once; quickLoadShowsNothing leaves it
            // out and expects no window.
            LoadProgressWindow progress(path, 0);
            const ProgressReport report = progress.report();
            QVERIFY(!progress.window());
            report(0.3);
            QWidget* const window = progress.window();
            QVERIFY(window);
            QVERIFY(window->isVisible());
            QVERIFY(window->isWindow());
            QCOMPARE(window->windowTitle(), QStringLiteral("Loading the word list"));
            QCOMPARE(labelTexts(window),
                     (QStringList{"Loading the word list \"Allwords.txt\"", "in " + m_dir.path()}));
            QCOMPARE(progress.bar()->value(), 30);
            // The percentage is cut, not rounded: 0.999 gives 99, so the bar reads 100 only when
            // the load is done.
            report(0.999);
            QCOMPARE(progress.bar()->value(), 99);
            report(1.0);
            QCOMPARE(progress.bar()->value(), 100);
        }
        // No event loop runs after the scope ends, so the window must be gone as soon as its owner
        // is destroyed; a deferred deletion would still be listed here.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // A quick load never flashes a window.
    void quickLoadShowsNothing() {
        LoadProgressWindow progress(m_dir.filePath("Allwords.txt"));
        const ProgressReport report = progress.report();
        // Steps of 0.125 are exact in binary, so the ninth report is exactly 1.0; steps of 0.1
        // would add up to slightly less.
        for (double done = 0; done <= 1.0; done += 0.125)
            report(done);
        QVERIFY(!progress.window());
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // A real load tells its progress from 0 up to 1, never going back.
    void loadTellsItsProgressInOrder() {
        const QString path = m_dir.filePath("big.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text;
        // Distinct numbers give distinct words, which the entry count below relies on. The product
        // needs 64 bits: 399,999 * 7919 is 3,167,592,081, beyond a 32-bit int.
        for (int i = 0; i < 400'000; ++i)
            text += QByteArray::number(qint64{i} * 7919, 36) + '\n';
        file.write(text);
        // Closing flushes the buffered text; without it the load could see a shortened list.
        file.close();

        LoadProgressWindow progress(path, 0);
        const ProgressReport toWindow = progress.report();
        QList<double> told;
        WordIndexOptions options;
        options.cacheFolder.clear();
        options.progress = [&](double done) {
            told << done;
            toWindow(done);
        };
        const WordIndexLoad load = LoadWordIndex(path, options);
        QVERIFY(load.ok);
        QCOMPARE(load.index.entryCount(), 400'000);
        // Two reports, 0 and 1, would pass the order checks below, so a minimum number is asked
        // for as well.
        QVERIFY2(told.size() >= 10, qPrintable(QString::number(told.size())));
        // Equal neighbours count as sorted, so a repeated value is allowed. With the first at
        // least 0 and the last exactly 1, this bounds every value between them.
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        QVERIFY(told.front() >= 0.0);
        QCOMPARE(told.back(), 1.0);
        QVERIFY(progress.window());
        QCOMPARE(progress.bar()->value(), 100);
    }

    void terminalLineRewritesItself() {
        const Terminal terminal;
        {
            TerminalProgress progress("/some/where/Allwords.txt", terminal.slave(), 0);
            const ProgressReport report = progress.report();
            QVERIFY(report);
            report(0.25);
            report(0.254); // the same percentage is not written again
            report(0.5);
        }
        // Compared after the scope because the closing "\r\x1b[K", which erases the line, is
        // written when progress is destroyed. No newline is ever sent, so each text overwrites the
        // one before.
        QCOMPARE(terminal.written(), QByteArray("\rLoading the word list Allwords.txt: 25%"
                                                "\rLoading the word list Allwords.txt: 50%"
                                                "\r\x1b[K"));
    }

    // A file name could clear the screen or retitle the terminal: it is shown escaped, as
    // in messages.
    void terminalLineEscapesTheName() {
        const Terminal terminal;
        {
            TerminalProgress progress(QString::fromUtf8("/tmp/evil\x1b[2J\x1b]0;TITLE\x07"
                                                        "\u202Etxt.exe\r.txt"),
                                      terminal.slave(), 0);
            progress.report()(0.5);
        }
        // The only raw control bytes left are the line's own carriage returns and the final erase;
        // those of the name appear as visible text.
        QCOMPARE(terminal.written(),
                 QByteArray("\rLoading the word list evil\\x1B[2J\\x1B]0;TITLE\\x07"
                            "\\u{202E}txt.exe\\x0D.txt: 50%\r\x1b[K"));
    }

    void terminalShowsNothingForAQuickLoad() {
        const Terminal terminal;
        {
            TerminalProgress progress("Allwords.txt", terminal.slave());
            progress.report()(0.5);
        }
        // Nothing at all is expected, not even the erase sequence, since no line was shown.
        QCOMPARE(terminal.written(), QByteArray());
    }

    // Progress is for a person watching: a pipe or a file gets none.
    void noProgressWhenNotATerminal() {
        int channel[2];
        QCOMPARE(::pipe(channel), 0);
        {
            TerminalProgress progress("Allwords.txt", channel[1], 0);
            // An empty report function is how a caller learns that there is nobody to tell.
            QVERIFY(!progress.report());
        }
        ::close(channel[1]);
        char c;
        // With the write end closed, 0 means end of file with nothing written. Were it still open,
        // this read would block.
        QCOMPARE(::read(channel[0], &c, 1), ssize_t{0});
        ::close(channel[0]);
    }
};

QTEST_MAIN(TestLoadProgress)
#include "test_load_progress.moc"
