// The Debian package as a user gets it: built by CPack from this build folder, unpacked
// into a scratch folder, and both programs run from there through their links on the
// search path.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const QString BuildDir = QStringLiteral(LEXITILE_BUILD_DIR);
const QString SourceDir = QStringLiteral(LEXITILE_SOURCE_DIR);
const QString BuildBinDir = QStringLiteral(LEXITILE_BUILD_BIN_DIR);
const QString PkgDir = QStringLiteral("usr/" LEXITILE_INSTALL_LIBDIR "/lexitile");
const QString AppId = QStringLiteral("org.lexitile.lexitile");

struct RunResult {
    bool started = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

RunResult run(const QString& program, const QStringList& args,
              const QString& workDir = QDir::tempPath(), int timeoutMs = 240000) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, args);
    RunResult result;
    result.started = process.waitForStarted();
    if (!result.started)
        return result;
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString describe(const RunResult& r) {
    return QStringLiteral("exit %1 (%2), stderr: %3")
        .arg(r.exitCode)
        .arg(r.status == QProcess::NormalExit ? "normal" : "crash")
        .arg(QString::fromLocal8Bit(r.err.left(2000)));
}

bool succeeded(const RunResult& r) {
    return r.started && r.status == QProcess::NormalExit && r.exitCode == 0;
}

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Lines a sanitizer, the loader or Qt would print when something went wrong.
const QRegularExpression
    Alarming(QStringLiteral("error|cannot|failed|sanitizer|warning|abort|segmentation"),
             QRegularExpression::CaseInsensitiveOption);

// Watches one folder for the opening and reading of the files in it.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                        IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0 && m_watch >= 0; }

    // Waits until the named file was opened, read and closed again.
    bool waitForFileRead(const QString& name, QDeadlineTimer deadline) {
        while (!deadline.hasExpired()) {
            pollfd pfd{m_fd, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, 200);
            if (ready > 0)
                drain(name);
            if (m_opened && m_read && m_closed)
                return true;
        }
        return false;
    }

private:
    void drain(const QString& name) {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QFile::decodeName(event->name) == name) {
                    m_opened |= (event->mask & IN_OPEN) != 0;
                    m_read |= m_opened && (event->mask & IN_ACCESS) != 0;
                    m_closed |= m_read && (event->mask & IN_CLOSE_NOWRITE) != 0;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd;
    int m_watch = -1;
    bool m_opened = false;
    bool m_read = false;
    bool m_closed = false;
};

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void controlFields();
    void desktopIntegration();
    void findMatchesBuildTree_data();
    void findMatchesBuildTree();
    void findReadsTheListBesideIt();
    void windowStartsAndReadsItsList();

private:
    QString root(const QString& relative) const { return m_root.filePath(relative); }

    QTemporaryDir m_scratch;
    QDir m_root;
    QString m_debPath;
};

void TestPackage::initTestCase() {
    QVERIFY(m_scratch.isValid());
    const QString outDir = m_scratch.filePath(QStringLiteral("out"));
    // The package is built from this build folder's install rules, whichever build this
    // is, into a folder of the test's own: nothing in the build folder changes.
    const RunResult cpack =
        run(QStringLiteral(LEXITILE_CPACK_COMMAND),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             BuildDir + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), outDir},
            BuildDir);
    QVERIFY2(succeeded(cpack), qPrintable(describe(cpack) + QString::fromLocal8Bit(cpack.out)));
    const QStringList debs =
        QDir(outDir).entryList({QStringLiteral("lexitile_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_debPath = QDir(outDir).filePath(debs.first());

    m_root.setPath(m_scratch.filePath(QStringLiteral("root")));
    const RunResult unpack =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_debPath, m_root.path()});
    QVERIFY2(succeeded(unpack), qPrintable(describe(unpack)));
}

void TestPackage::layout_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("resolvesTo"); // for a link: the file it leads to
    QTest::addColumn<QString>("sameAs");     // a source file with the same content
    QTest::addColumn<bool>("executable");

    const QString doc = QStringLiteral("usr/share/doc/lexitile/");
    QTest::newRow("window program") << PkgDir + "/Lexitile"
                                    << ""
                                    << "" << true;
    QTest::newRow("terminal program") << PkgDir + "/lexitile-find"
                                      << ""
                                      << "" << true;
    QTest::newRow("word list beside the programs")
        << PkgDir + "/Allwords.txt"
        << "" << SourceDir + "/data/Allwords.txt" << false;
    QTest::newRow("guide beside the programs") << PkgDir + "/guide.html"
                                               << "" << SourceDir + "/docs/guide.html" << false;
    QTest::newRow("lexitile link") << "usr/bin/lexitile" << PkgDir + "/Lexitile"
                                   << "" << true;
    QTest::newRow("lexitile-find link") << "usr/bin/lexitile-find" << PkgDir + "/lexitile-find"
                                        << "" << true;
    QTest::newRow("guide in doc") << doc + "guide.html"
                                  << "" << SourceDir + "/docs/guide.html" << false;
    QTest::newRow("word list notice") << doc + "LICENSE.word-list"
                                      << "" << SourceDir + "/data/LICENSE.word-list" << false;
    QTest::newRow("menu entry") << "usr/share/applications/" + AppId + ".desktop"
                                << "" << SourceDir + "/packaging/" + AppId + ".desktop" << false;
    QTest::newRow("scalable icon") << "usr/share/icons/hicolor/scalable/apps/" + AppId + ".svg"
                                   << "" << SourceDir + "/packaging/" + AppId + ".svg" << false;
    QTest::newRow("48 pixel icon") << "usr/share/icons/hicolor/48x48/apps/" + AppId + ".png"
                                   << "" << SourceDir + "/packaging/" + AppId + ".png" << false;
    QTest::newRow("metainfo") << "usr/share/metainfo/" + AppId + ".metainfo.xml"
                              << ""
                              << "" << false;
}

void TestPackage::layout() {
    QFETCH(QString, path);
    QFETCH(QString, resolvesTo);
    QFETCH(QString, sameAs);
    QFETCH(bool, executable);

    const QFileInfo info(root(path));
    QVERIFY2(info.exists(), qPrintable(path + " is not in the package"));
    if (!resolvesTo.isEmpty()) {
        QVERIFY2(info.isSymLink(), qPrintable(path + " is not a link"));
        QCOMPARE(info.canonicalFilePath(), QFileInfo(root(resolvesTo)).canonicalFilePath());
        // Relative, so that it holds wherever the package is unpacked.
        char linkText[4096] = {};
        const ssize_t length = ::readlink(QFile::encodeName(info.filePath()).constData(), linkText,
                                          sizeof linkText - 1);
        QVERIFY(length > 0);
        QVERIFY2(linkText[0] != '/', linkText);
    } else {
        QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(path + " is not a plain file"));
    }
    QCOMPARE(info.isExecutable(), executable);
    if (!sameAs.isEmpty())
        QCOMPARE(fileHash(info.filePath()), fileHash(sameAs));
}

void TestPackage::controlFields() {
    const RunResult fields =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_debPath, QStringLiteral("Package"),
                                         QStringLiteral("Version"), QStringLiteral("Depends")});
    QVERIFY2(succeeded(fields), qPrintable(describe(fields)));
    const QString text = QString::fromUtf8(fields.out);
    QVERIFY2(text.contains(QStringLiteral("Package: lexitile\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Version: " LEXITILE_VERSION)), qPrintable(text));
    // Computed from the programs' own library needs, not written by hand.
    QVERIFY2(text.contains(QStringLiteral("libqt6widgets6")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("libqt6core6")), qPrintable(text));
}

void TestPackage::desktopIntegration() {
    const QString metainfo = root("usr/share/metainfo/" + AppId + ".metainfo.xml");
    const RunResult validate =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--pedantic"), metainfo});
    QVERIFY2(succeeded(validate), qPrintable(describe(validate) + QString::fromUtf8(validate.out)));
    QVERIFY2(!validate.out.contains("pedantic:"), validate.out.constData());

    const QString desktop = root("usr/share/applications/" + AppId + ".desktop");
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        const RunResult check = run(QStringLiteral("desktop-file-validate"), {desktop});
        QVERIFY2(succeeded(check) && check.out.isEmpty(),
                 qPrintable(describe(check) + QString::fromUtf8(check.out)));
    } else {
        qWarning("desktop-file-validate is not installed: the menu entry is checked by hand");
    }

    // The entry starts a command the package puts on the search path, with its own icon.
    QFile entry(desktop);
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString entryText = QString::fromUtf8(entry.readAll());
    const QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^Exec=(\\S+)"), QRegularExpression::MultilineOption)
            .match(entryText);
    QVERIFY(exec.hasMatch());
    QVERIFY(QFileInfo(root("usr/bin/" + exec.captured(1))).isExecutable());
    QVERIFY(entryText.contains(QStringLiteral("\nIcon=") + AppId + '\n'));

    const QImage icon(root("usr/share/icons/hicolor/48x48/apps/" + AppId + ".png"));
    QCOMPARE(icon.size(), QSize(48, 48));
}

void TestPackage::findMatchesBuildTree_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("seven tiles, two keys") << QStringList{"RETAINS", "2F3", "000"};
    QTest::newRow("blank as question mark") << QStringList{"RETAI?", "9Z9"};
    QTest::newRow("blank as space, opening word") << QStringList{"QU Z", "000"};
    QTest::newRow("short rack") << QStringList{"AT", "1C1"};
}

void TestPackage::findMatchesBuildTree() {
    QFETCH(QStringList, args);
    QTemporaryDir elsewhere; // neither folder holds a word list
    QVERIFY(elsewhere.isValid());
    const RunResult installed =
        run(root(QStringLiteral("usr/bin/lexitile-find")), args, elsewhere.path());
    const RunResult built =
        run(BuildBinDir + QStringLiteral("/lexitile-find"), args, elsewhere.path());
    QVERIFY2(succeeded(installed), qPrintable(describe(installed)));
    QVERIFY2(succeeded(built), qPrintable(describe(built)));
    QVERIFY2(installed.err.isEmpty(), installed.err.constData());
    // Words were found, so the default list was read, and they are the same words.
    const qsizetype keys = args.size() - 1;
    QVERIFY2(installed.out.count('\n') > keys, installed.out.constData());
    QCOMPARE(installed.out, built.out);
}

void TestPackage::findReadsTheListBesideIt() {
    // A copy of the unpacked tree with a list of the user's own beside the programs.
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    const RunResult cp =
        run(QStringLiteral("cp"), {QStringLiteral("-a"), root("usr"), copy.path()});
    QVERIFY2(succeeded(cp), qPrintable(describe(cp)));
    QFile list(copy.filePath(PkgDir + "/Allwords.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write("act\ncat\nzzyzx\n");
    list.close();

    const RunResult own = run(copy.filePath(QStringLiteral("usr/bin/lexitile-find")),
                              {QStringLiteral("TAC"), QStringLiteral("000")});
    const RunResult shipped = run(root(QStringLiteral("usr/bin/lexitile-find")),
                                  {QStringLiteral("TAC"), QStringLiteral("000")});
    QVERIFY2(succeeded(own), qPrintable(describe(own)));
    QVERIFY2(succeeded(shipped), qPrintable(describe(shipped)));
    const QStringList ownLines = QString::fromUtf8(own.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(ownLines.size(), 3); // the header, then ACT and CAT
    QVERIFY(ownLines.at(1).startsWith(QStringLiteral("ACT"), Qt::CaseInsensitive) ||
            ownLines.at(2).startsWith(QStringLiteral("ACT"), Qt::CaseInsensitive));
    QVERIFY(own.out != shipped.out);
}

void TestPackage::windowStartsAndReadsItsList() {
    FolderWatch watch(root(PkgDir));
    QVERIFY(watch.ok());
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    QProcess window;
    window.setProcessEnvironment(env);
    window.setWorkingDirectory(runtime.path());
    window.start(root(QStringLiteral("usr/bin/lexitile")), {});
    QVERIFY(window.waitForStarted());
    // Through the link on the search path it reads the list of its real folder.
    QVERIFY2(watch.waitForFileRead(QStringLiteral("Allwords.txt"), QDeadlineTimer(60000)),
             "the window never read Allwords.txt beside it");
    // Then it keeps running: no message box ended it, nothing crashed.
    QVERIFY2(!window.waitForFinished(3000),
             qPrintable(describe({true, window.exitStatus(), window.exitCode(),
                                  window.readAllStandardOutput(), window.readAllStandardError()})));
    QCOMPARE(window.state(), QProcess::Running);
    window.terminate();
    QVERIFY(window.waitForFinished(10000));
    const QString err = QString::fromLocal8Bit(window.readAllStandardError());
    QVERIFY2(!Alarming.match(err).hasMatch(), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
