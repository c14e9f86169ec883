// The Debian package installed, upgraded to a higher version and removed with dpkg in a
// throwaway root, while a player's own word list waits in that root's home folder. Both
// programs run from there as the player, a user other than root.

#include "package_tools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace lexitile::packaging;

namespace {

const QString BuildDir = QStringLiteral(LEXITILE_BUILD_DIR);
constexpr uid_t PlayerId = 65534; // nobody
constexpr int SkipReturnCode = 77;
const QString Nobody = QString::number(PlayerId);

// The player's list holds a word no shipped list has; what lexitile-find prints for its
// rack tells which list was read.
const QByteArray PlayersList = "qzxj\ncat\n";
const QByteArray PlayersRackOutput = "== 000 ==\nQZXJ (36)\n";

// The word the repacked higher version adds to its default list.
const QByteArray UpgradeWord = "zzzquux";

QByteArray md5(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool chownTree(const QString& path) {
    return succeeded(
        run(QStringLiteral("chown"), {QStringLiteral("-R"), Nobody + ':' + Nobody, path}));
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void install();
    void playersListIsUsedWhenInstalled();
    void upgrade();
    void playersListIsUsedAfterUpgrade();
    void remove();

private:
    QString root(const QString& relative) const { return m_root.filePath(relative); }
    QString home() const { return root(QStringLiteral("home/player")); }
    QString playersListPath() const {
        return home() + QStringLiteral("/.local/share/lexitile/Allwords.txt");
    }
    RunResult dpkg(const QStringList& args) const;
    RunResult asPlayer(const QString& program, const QStringList& args) const;
    QProcessEnvironment playerEnvironment() const;
    void checkInstalled(const QString& version);
    void checkPlayersListUsed();

    QTemporaryDir m_scratch;
    QDir m_root;
    QString m_debPath;
    QString m_setpriv;
};

RunResult TestInstall::dpkg(const QStringList& args) const {
    return run(QStringLiteral("dpkg"), QStringList{"--root=" + m_root.path()} + args);
}

QProcessEnvironment TestInstall::playerEnvironment() const {
    QProcessEnvironment env = cleanEnvironment(home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root(QStringLiteral("run/player")));
    env.insert(QStringLiteral("USER"), QStringLiteral("nobody"));
    return env;
}

RunResult TestInstall::asPlayer(const QString& program, const QStringList& args) const {
    return run(m_setpriv,
               QStringList{"--reuid=" + Nobody, "--regid=" + Nobody,
                           QStringLiteral("--clear-groups"), program} +
                   args,
               home(), playerEnvironment(), 120000);
}

void TestInstall::initTestCase() {
    m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // As root the test must run: a missing setpriv is a failure, not a skip.
    QVERIFY2(!m_setpriv.isEmpty(), "setpriv is missing: the programs cannot be run as a player");
    QVERIFY(m_scratch.isValid());
    // The player must reach the root through the scratch folder.
    QVERIFY(QFile::setPermissions(m_scratch.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther | QFile::ReadGroup |
                                                        QFile::ExeGroup));
    QString why;
    m_debPath = buildPackage(QStringLiteral(LEXITILE_CPACK_COMMAND), BuildDir,
                             m_scratch.filePath(QStringLiteral("out")), &why);
    QVERIFY2(!m_debPath.isEmpty(), qPrintable(why));

    // An empty dpkg database, then this machine's entries of the packages the package
    // depends on, so that dpkg checks its dependencies for real.
    m_root.setPath(m_scratch.filePath(QStringLiteral("root")));
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers",
                               "var/log", "home/player/.local/share/lexitile", "run/player"})
        QVERIFY(m_root.mkpath(QString::fromLatin1(folder)));
    const RunResult depends = run(QStringLiteral("dpkg-deb"),
                                  {QStringLiteral("-f"), m_debPath, QStringLiteral("Depends")});
    QVERIFY2(succeeded(depends), qPrintable(describe(depends)));
    QByteArray status;
    for (const QString& alternatives : QString::fromUtf8(depends.out).split(u',')) {
        for (const QString& wanted : alternatives.split(u'|')) {
            const QString name = wanted.trimmed().section(u' ', 0, 0);
            const RunResult entry = run(QStringLiteral("dpkg-query"), {QStringLiteral("-s"), name});
            if (!succeeded(entry))
                continue; // not installed here: dpkg will say so if no alternative is
            status += entry.out.trimmed() + "\n\n";
            QVERIFY(writeFile(root("var/lib/dpkg/info/" + name + ".list"), {}));
        }
    }
    QVERIFY(writeFile(root(QStringLiteral("var/lib/dpkg/status")), status));

    QVERIFY(writeFile(playersListPath(), PlayersList));
    QVERIFY(chownTree(root(QStringLiteral("home"))));
    QVERIFY(chownTree(root(QStringLiteral("run/player"))));
    QVERIFY(QFile::setPermissions(root(QStringLiteral("run/player")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestInstall::checkInstalled(const QString& version) {
    const RunResult status = dpkg({QStringLiteral("-s"), QStringLiteral("lexitile")});
    QVERIFY2(succeeded(status), qPrintable(describe(status)));
    QVERIFY2(status.out.contains("\nStatus: install ok installed\n"), status.out.constData());
    QVERIFY2(status.out.contains(("\nVersion: " + version + "\n").toUtf8()),
             status.out.constData());

    // Nothing of the package's touched the player's list.
    QCOMPARE(readFile(playersListPath()), PlayersList);

    // lexitile-find, as the player: the list installed with it through --words (the
    // player's own list without it: see checkPlayersListUsed).
    const QString find = root(QStringLiteral("usr/games/lexitile-find"));
    const RunResult shipped = asPlayer(
        find, {QStringLiteral("--words"), root(QStringLiteral("usr/share/lexitile/Allwords.txt")),
               QStringLiteral("RETAINS")});
    QVERIFY2(succeeded(shipped), qPrintable(describe(shipped)));
    QVERIFY2(shipped.out.startsWith("== 000 ==\nRETAINS (7)\n"), shipped.out.constData());

    // The window, as the player, reads the player's own list and keeps running.
    const QString listFolder = QFileInfo(playersListPath()).path();
    QByteArray err;
    const QString trouble = windowReadsAndRuns(
        m_setpriv,
        {"--reuid=" + Nobody, "--regid=" + Nobody, QStringLiteral("--clear-groups"),
         root(QStringLiteral("usr/games/lexitile"))},
        playerEnvironment(), home(), listFolder, QStringLiteral("Allwords.txt"), &err);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

// Without --words the installed lexitile-find reads the player's own list, never the
// one installed with it, which lacks QZXJ.
void TestInstall::checkPlayersListUsed() {
    const RunResult plain =
        asPlayer(root(QStringLiteral("usr/games/lexitile-find")), {QStringLiteral("QZXJ")});
    QVERIFY2(succeeded(plain), qPrintable(describe(plain)));
    QVERIFY2(plain.err.isEmpty(), plain.err.constData());
    QCOMPARE(plain.out, PlayersRackOutput);
}

void TestInstall::install() {
    const RunResult installed = dpkg({QStringLiteral("-i"), m_debPath});
    QVERIFY2(succeeded(installed), qPrintable(describe(installed)));
    checkInstalled(QStringLiteral(LEXITILE_VERSION));
}

void TestInstall::playersListIsUsedWhenInstalled() {
    checkPlayersListUsed();
}

void TestInstall::upgrade() {
    // The same package at a higher version, whose default list has one more word.
    const QString tree = m_scratch.filePath(QStringLiteral("repacked"));
    const RunResult unpacked =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-R"), m_debPath, tree});
    QVERIFY2(succeeded(unpacked), qPrintable(describe(unpacked)));
    const QString control = tree + QStringLiteral("/DEBIAN/control");
    QByteArray fields = readFile(control);
    const QByteArray version = "Version: " LEXITILE_VERSION "\n";
    QVERIFY(fields.contains(version));
    fields.replace(version, "Version: " LEXITILE_VERSION "+1\n");
    QVERIFY(writeFile(control, fields));
    const QString listInTree = tree + QStringLiteral("/usr/share/lexitile/Allwords.txt");
    const QByteArray oldList = readFile(listInTree);
    const QByteArray newList = oldList + (oldList.endsWith('\n') ? "" : "\n") + UpgradeWord + '\n';
    QVERIFY(writeFile(listInTree, newList));
    const QString sums = tree + QStringLiteral("/DEBIAN/md5sums");
    QByteArray sumLines = readFile(sums);
    QVERIFY(sumLines.contains(md5(oldList)));
    sumLines.replace(md5(oldList), md5(newList));
    QVERIFY(writeFile(sums, sumLines));
    const QString higher = m_scratch.filePath(QStringLiteral("lexitile_higher.deb"));
    const RunResult built = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"),
                                                             QStringLiteral("-b"), tree, higher});
    QVERIFY2(succeeded(built), qPrintable(describe(built)));

    const RunResult upgraded = dpkg({QStringLiteral("-i"), higher});
    QVERIFY2(succeeded(upgraded), qPrintable(describe(upgraded)));
    QVERIFY2(upgraded.out.contains("over (" LEXITILE_VERSION ")"), upgraded.out.constData());
    // The package's own list is replaced by the new version's; the player's is not.
    QCOMPARE(readFile(root(QStringLiteral("usr/share/lexitile/Allwords.txt"))), newList);
    checkInstalled(QStringLiteral(LEXITILE_VERSION "+1"));
    const RunResult added =
        asPlayer(root(QStringLiteral("usr/games/lexitile-find")),
                 {QStringLiteral("--words"), root(QStringLiteral("usr/lib/lexitile/Allwords.txt")),
                  QString::fromLatin1(UpgradeWord)});
    QVERIFY2(added.out.contains("ZZZQUUX"), qPrintable(describe(added)));
}

void TestInstall::playersListIsUsedAfterUpgrade() {
    checkPlayersListUsed();
}

void TestInstall::remove() {
    const RunResult removed = dpkg({QStringLiteral("--purge"), QStringLiteral("lexitile")});
    QVERIFY2(succeeded(removed), qPrintable(describe(removed)));
    for (const char* gone : {"usr/games/lexitile", "usr/games/lexitile-find", "usr/lib/lexitile",
                             "usr/share/lexitile", "usr/share/doc/lexitile"})
        QVERIFY2(!QFileInfo::exists(root(QString::fromLatin1(gone))), gone);
    QCOMPARE(readFile(playersListPath()), PlayersList);
}

// Installing with dpkg, even into a throwaway root, needs root. Run by anyone else the
// test is reported as skipped (CTest's SKIP_RETURN_CODE), never as passed.
int main(int argc, char* argv[]) {
    if (::geteuid() != 0) {
        std::puts("SKIPPED: installing the package with dpkg, even into a throwaway root, "
                  "needs root (the test command run as root runs it)");
        return SkipReturnCode;
    }
    const QCoreApplication application(argc, argv);
    TestInstall test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_install.moc"
