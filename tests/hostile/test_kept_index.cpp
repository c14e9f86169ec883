// Both programs under pressure from outside: no thread to be had, the kept index file
// changed in place while a batch runs or forged, and the program killed while it writes
// that file. Each program runs as a child process, as a user would start it.

#include "forged_index.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The programs under test; run as root, copies that nobody may run too (see initTestCase).
QString FindPath = QStringLiteral(LEXITILE_FIND_PATH);
QString WindowPath = QStringLiteral(LEXITILE_WINDOW_PATH);
const QString DefaultList = QStringLiteral(LEXITILE_DEFAULT_WORD_LIST);

// The user the children run as when the tests run as root, who has no limit on threads.
constexpr uid_t Nobody = 65534;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Writes bytes over the file at path in place, as cp does over an existing file: the
// same file, cut to nothing first when truncate is set.
void overwriteInPlace(const QString& path, const QByteArray& bytes, qint64 at, bool truncate) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | (truncate ? QIODevice::Truncate : QIODevice::NotOpen)) ||
        !file.seek(at) || file.write(bytes) != bytes.size())
        qFatal("cannot overwrite %s", qPrintable(path));
}

// The one index file under the cache folder, or "" when there is none or more.
QString keptFile(const QString& cacheHome) {
    const QStringList files =
        QDir(cacheHome + QStringLiteral("/lexitile")).entryList({"*.index"}, QDir::Files);
    return files.size() == 1 ? cacheHome + QStringLiteral("/lexitile/") + files.front() : QString();
}

struct Child {
    QProcessEnvironment env;
    bool noThreads = false; // a process limit that lets no thread start
};

// The environment of a child: its own cache and data folders, no display but the
// offscreen one, and no leak check at its end (the checker needs a thread of its own).
QProcessEnvironment childEnvironment(const QString& home, const QString& cacheHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CACHE_HOME", cacheHome);
    env.insert("XDG_DATA_HOME", home + QStringLiteral("/data"));
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0:halt_on_error=1:abort_on_error=0");
    return env;
}

// Lets no new thread start in the child: RLIMIT_NPROC counts every process and thread of
// the user, and the child is one already. Root is not bound by it, so a child of root
// first becomes nobody.
void limitThreads() {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
        ::_exit(121);
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0)
        ::_exit(122);
}

void prepare(QProcess& process, const Child& child) {
    process.setProcessEnvironment(child.env);
    if (child.noThreads)
        process.setChildProcessModifier(limitThreads);
}

struct Run {
    bool normalExit = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runFind(const Child& child, const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    prepare(process, child);
    process.start(FindPath, args);
    if (!process.waitForStarted())
        qFatal("lexitile-find did not start");
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(180000))
        qFatal("lexitile-find did not finish");
    return {process.exitStatus() == QProcess::NormalExit, process.exitCode(),
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Room for a child that is not root: the folders it reads and writes.
void openToAll(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

const QStringList BatchRacks{"RETAINS", "AEINRST", "QUIZ??", "ETAOIN?", "RETAINS"};

QByteArray batchInput() {
    return BatchRacks.join(u'\n').toLatin1() + '\n';
}

// Whether the process is waiting in a read of its standard input, seen twice in a row a
// moment apart, within a minute.
bool waitsForInput(const QProcess& process) {
    const QString syscall = QStringLiteral("/proc/%1/syscall").arg(process.processId());
    int seen = 0;
    for (int waited = 0; waited < 60000 && seen < 2; waited += 50) {
        QThread::msleep(50);
        // The read system call (0) on descriptor 0.
        seen = readAll(syscall).startsWith("0 0x0 ") ? seen + 1 : 0;
    }
    return seen == 2;
}

// Changes the kept file; searchOne() has the batch search its next rack meanwhile.
using Damage = std::function<void(const QString& file, const QByteArray& other,
                                  const std::function<void()>& searchOne)>;

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(lexitile::forged::Form)

class TestKeptIndex : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_list;        // a copy of the default list, large enough for its index to be kept
    QString m_otherList;   // another list of that size
    QByteArray m_expected; // the batch's output, from a run that keeps no index
    int m_round = 0;

    // A fresh home for one child, open to nobody; its cache folder is home/cache.
    QString freshHome() {
        const QString home = m_dir.filePath(QStringLiteral("home%1").arg(++m_round));
        if (!QDir().mkpath(home + QStringLiteral("/cache")))
            qFatal("cannot make %s", qPrintable(home));
        openToAll(home);
        openToAll(home + QStringLiteral("/cache"));
        return home;
    }
    Child child(const QString& home, bool noThreads = false) const {
        return {childEnvironment(home, home + QStringLiteral("/cache")), noThreads};
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        openToAll(m_dir.path());
        // A build in root's own home, which only root may enter, is out of nobody's reach:
        // the children then run copies of the programs from the open folder.
        if (::geteuid() == 0) {
            for (QString* program : {&FindPath, &WindowPath}) {
                const QString copy = m_dir.filePath(QFileInfo(*program).fileName());
                QVERIFY(QFile::copy(*program, copy));
                openToAll(copy);
                *program = copy;
            }
        }
        m_list = m_dir.filePath(QStringLiteral("Allwords.txt"));
        m_otherList = m_dir.filePath(QStringLiteral("Other.txt"));
        const QByteArray words = readAll(DefaultList);
        QVERIFY(words.size() > 1 << 20);
        writeFile(m_list, words);
        // The same words but every third: an index of another shape.
        QByteArray other;
        int line = 0;
        for (const QByteArray& word : words.split('\n'))
            if (line++ % 3 != 0)
                other += word + '\n';
        writeFile(m_otherList, other);
        for (const QString& path : {m_list, m_otherList})
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

        // The cache folder under a file cannot be made: nothing is kept.
        const QString home = freshHome();
        Child noCache = child(home);
        noCache.env.insert("XDG_CACHE_HOME", m_list);
        const Run plain = runFind(noCache, {"--words", m_list, "-"}, batchInput());
        QVERIFY(plain.normalExit && plain.exitCode == 0);
        QVERIFY(plain.out.startsWith("== 000 ==\nRETAINS (7)\nRETINAS (7)\n"));
        m_expected = plain.out;
    }

    // A process limit that lets no thread start costs only speed, whether the index is
    // built and kept or read from the cache folder.
    void noThreadForTheFind() {
        const QString home = freshHome();
        for (const char* start : {"cold", "warm"}) {
            const Run run = runFind(child(home, true), {"--words", m_list, "-"}, batchInput());
            QVERIFY2(run.normalExit && run.exitCode == 0,
                     qPrintable(QStringLiteral("%1 start: exit %2, %3")
                                    .arg(start)
                                    .arg(run.exitCode)
                                    .arg(QString::fromLocal8Bit(run.err))));
            QCOMPARE(run.out, m_expected);
            QVERIFY(!keptFile(home + QStringLiteral("/cache")).isEmpty());
        }
    }

    void noThreadForTheWindow() {
        const QString home = freshHome();
        const QString cacheHome = home + QStringLiteral("/cache");
        for (const char* start : {"cold", "warm"}) {
            const QString before = keptFile(cacheHome);
            const QDateTime beforeTime = QFileInfo(before).lastModified();
            QProcess window;
            prepare(window, child(home, true));
            window.start(WindowPath, {"--words", m_list});
            QVERIFY(window.waitForStarted());
            // The load is over once the index is kept (cold) or read, which marks it used.
            bool loaded = false;
            for (int waited = 0; !loaded && waited < 120000; waited += 50) {
                const QString now = keptFile(cacheHome);
                loaded = !now.isEmpty() &&
                         (before.isEmpty() || QFileInfo(now).lastModified() != beforeTime);
                if (!loaded && window.waitForFinished(50))
                    break;
            }
            // The window still stands a moment after its load.
            const bool ended = window.waitForFinished(1500);
            const QByteArray err = window.readAllStandardError();
            window.kill();
            window.waitForFinished();
            QVERIFY2(loaded && !ended, qPrintable(QStringLiteral("%1 start: %2, stderr: %3")
                                                      .arg(start)
                                                      .arg(ended ? "ended" : "never loaded")
                                                      .arg(QString::fromLocal8Bit(err))));
            QVERIFY2(!err.contains("terminate"), err.constData());
            QThread::msleep(20); // a step of the file clock, so the next use is seen
        }
    }

    // Whatever happens to the kept file while a batch runs, every answer stays as the
    // list's.
    void keptFileChangedDuringABatch_data() {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("cut to 4096 bytes")
            << Damage([](const QString& file, const QByteArray&, const auto&) {
                   QVERIFY(QFile::resize(file, 4096));
               });
        QTest::newRow("random bytes written in place")
            << Damage([](const QString& file, const QByteArray&, const auto&) {
                   QByteArray noise(int(QFileInfo(file).size()) - 96, '\0');
                   for (qsizetype i = 0; i < noise.size(); ++i)
                       noise[i] = char((i * 2654435761u) >> 13);
                   overwriteInPlace(file, noise, 96, false);
               });
        // As cp does it: the file is cut to nothing, and only then written.
        QTest::newRow("an identical copy written over it") << Damage(
            [](const QString& file, const QByteArray&, const std::function<void()>& searchOne) {
                const QByteArray copy = readAll(file);
                QVERIFY(QFile::resize(file, 0));
                searchOne();
                overwriteInPlace(file, copy, 0, true);
            });
        QTest::newRow("another list's index written over it")
            << Damage([](const QString& file, const QByteArray& other, const auto&) {
                   overwriteInPlace(file, other, 0, true);
               });
    }
    void keptFileChangedDuringABatch() {
        QFETCH(Damage, damage);
        const QString otherHome = freshHome();
        QVERIFY(runFind(child(otherHome), {"--words", m_otherList, "RETAINS"}).exitCode == 0);
        const QByteArray otherIndex = readAll(keptFile(otherHome + QStringLiteral("/cache")));
        QVERIFY(!otherIndex.isEmpty());

        const QString home = freshHome();
        QVERIFY(runFind(child(home), {"--words", m_list, "RETAINS"}).exitCode == 0);
        const QString file = keptFile(home + QStringLiteral("/cache"));
        QVERIFY(!file.isEmpty());

        QProcess batch;
        prepare(batch, child(home));
        batch.start(FindPath, {"--words", m_list, "-"});
        QVERIFY(batch.waitForStarted());
        // Once the first rack is searched, the kept index is in use; then it changes.
        qsizetype racks = 0;
        const auto searchOne = [&batch, &racks] {
            batch.write(BatchRacks[racks++].toLatin1() + '\n');
            QVERIFY(batch.waitForBytesWritten(60000));
            QVERIFY(waitsForInput(batch));
        };
        searchOne();
        damage(file, otherIndex, searchOne);
        for (; racks < BatchRacks.size(); ++racks)
            batch.write(BatchRacks[racks].toLatin1() + '\n');
        batch.closeWriteChannel();
        QVERIFY(batch.waitForFinished(120000));
        const QByteArray out = batch.readAllStandardOutput();
        QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(batch.exitCode(), 0);
        QCOMPARE(out, m_expected);
        // And the next start is right too, from whatever the file has become.
        QCOMPARE(runFind(child(home), {"--words", m_list, "-"}, batchInput()).out, m_expected);
    }

    // A kept file forged with every hash made to fit, whose records once made a rack of
    // twelve characters search for minutes or spell a unit that is no letter, is refused:
    // the list is indexed again and the answer is the list's.
    void forgedKeptFileIsRebuilt_data() {
        QTest::addColumn<lexitile::forged::Form>("form");
        QTest::newRow("a state whose 26 edges lead to itself") << lexitile::forged::SelfLoop();
        QTest::newRow("30 states of 26 edges to the next") << lexitile::forged::Chain(30);
        QTest::newRow("units out of order") << lexitile::forged::UnsortedUnits();
    }
    void forgedKeptFileIsRebuilt() {
        QFETCH(lexitile::forged::Form, form);
        const QStringList args{"--words", m_list, "ABCDEFGHIJK?"};
        const QString home = freshHome();
        Child noCache = child(home);
        noCache.env.insert("XDG_CACHE_HOME", m_list);
        const Run plain = runFind(noCache, args);
        QVERIFY(plain.normalExit && plain.exitCode == 0);

        const QString folder = home + QStringLiteral("/cache/lexitile");
        QVERIFY(QDir().mkpath(folder));
        const QString key = lexitile::KeyListPath(m_list);
        const QString file = lexitile::IndexCache(folder).filePathFor(key);
        const QByteArray forged = lexitile::forged::KeptFile(
            lexitile::forged::StoredBytes(form), key, lexitile::forged::IdentityOf(m_list),
            readAll(m_list).count('\n'));
        writeFile(file, forged);
        const Run run = runFind(child(home), args);
        QVERIFY2(run.normalExit && run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out, plain.out);
        QVERIFY(readAll(file) != forged);
    }

    // A program killed while it writes the kept index leaves nothing of the write behind.
    void killDuringTheWriteLeavesNothing() {
        int caught = 0;
        for (int attempt = 0; attempt < 30 && caught < 3; ++attempt) {
            const QString home = freshHome();
            const QString folder = home + QStringLiteral("/cache/lexitile");
            QProcess find;
            prepare(find, child(home));
            find.start(FindPath, {"--words", m_list, "RETAINS"});
            QVERIFY(find.waitForStarted());
            const QString fds = QStringLiteral("/proc/%1/fd").arg(find.processId());
            // Killed as soon as it holds a file of the cache folder open: the write.
            const QByteArray folderName = QFile::encodeName(folder);
            bool writing = false;
            // An ended process has no descriptors left to list.
            for (bool running = true; !writing && running;) {
                QDirIterator links(fds, QDir::AllEntries | QDir::System | QDir::Hidden |
                                            QDir::NoDotAndDotDot);
                running = links.hasNext();
                while (!writing && links.hasNext()) {
                    char target[4096];
                    const ssize_t n = ::readlink(QFile::encodeName(links.next()).constData(),
                                                 target, sizeof target);
                    writing = n > 0 && QByteArray(target, n).startsWith(folderName + '/');
                }
                if (writing)
                    ::kill(static_cast<pid_t>(find.processId()), SIGKILL);
                else
                    QThread::usleep(100);
            }
            find.waitForFinished();
            if (!writing)
                continue;
            ++caught;
            const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
            for (const QString& name : left)
                QVERIFY2(QRegularExpression("^words-[0-9a-f]{16}\\.index$").match(name).hasMatch(),
                         qPrintable(QStringLiteral("left behind: ") + name));
        }
        QVERIFY2(caught > 0, "the write was never caught");
    }
};

QTEST_GUILESS_MAIN(TestKeptIndex)
#include "test_kept_index.moc"
