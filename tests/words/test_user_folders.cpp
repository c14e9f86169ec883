// The user's folders: where each is, and the folders and files the programs make in them,
// which are the user's alone whatever the umask lets others have.

#include "words/user_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lexitile;

namespace {

// The permission bits of the file or folder at path; -1 when there is none.
int modeOf(const QString& path) {
    struct stat status {};
    // stat follows links, so a link gives the mode of its target, and a link to nothing gives -1.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask keeps the set-id and sticky bits too, so an unexpected one shows up in the
    // comparison: 02755 would not pass for 755.
    return static_cast<int>(status.st_mode & 07777);
}

// Sets up paths under root as a fixture describes them: "a/" a folder, "a" an empty file,
// "a->b" a link to b, each followed by ":mode" in octal where it is set.
void place(const QDir& root, const QStringList& fixture) {
    // Items are made in the order listed and mkdir makes one level, so a folder must come before
    // what it holds.
    for (const QString& item : fixture) {
        const QStringList parts = item.split(u':');
        const QString path = parts[0];
        if (path.contains("->")) {
            const QStringList link = path.split("->");
            // The target is stored as written, so "a->real" is a relative link, resolved from the
            // folder the link is in.
            QVERIFY(QFile::link(link[1], root.filePath(link[0])));
            continue;
        }
        const QString full = root.filePath(path);
        if (path.endsWith(u'/')) {
            QVERIFY(QDir().mkdir(full));
        } else {
            QFile file(full);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The content lets filesAreMadeForTheUserAlone tell a file left alone from one emptied
            // or made anew.
            file.write("kept");
        }
        // chmod ignores the umask, so a fixture gets exactly its mode; a folder made 775 under a
        // umask of 022 would come out as 755.
        if (parts.size() > 1)
            QCOMPARE(::chmod(QFile::encodeName(full).constData(), parts[1].toInt(nullptr, 8)), 0);
    }
}

// "path:mode" for each path under root that a row looks at, in octal; "path:none" for none.
QStringList modes(const QDir& root, const QStringList& paths) {
    QStringList found;
    for (const QString& path : paths) {
        const int mode = modeOf(root.filePath(path));
        found << path + u':' + (mode < 0 ? QString("none") : QString::number(mode, 8));
    }
    return found;
}

// Runs make on the path under root with the umask of a shared machine.
template <typename Make> bool underUmask022(Make&& make) {
    // A umask of 022 leaves others read access: a plain mkdir with 777 gives 755 and a plain new
    // file with 666 gives 644. The rows expecting 700 and 600 therefore fail if the code relies on
    // default modes. The umask belongs to the whole process, so it is put back before anything is
    // compared.
    const mode_t saved = ::umask(022);
    const bool made = make();
    ::umask(saved);
    return made;
}

} // namespace

// Each test takes its rows from the function of the same name ending in _data. Every row works in
// a scratch folder of its own, so rows do not depend on each other or on their order.
class TestUserFolders : public QObject {
    Q_OBJECT

private slots:
    void folderLocations_data() {
        QTest::addColumn<QByteArray>("variable");
        // A leading "@" sets the rest as it stands, which makes a relative path; an empty value is
        // set as empty; other values become paths under the scratch folder.
        QTest::addColumn<QByteArray>("value"); // "-": unset
        QTest::addColumn<QString>("expected"); // under the scratch folder
        // The slash at the end of the value must not appear in the answer.
        QTest::newRow("config set")
            << QByteArray("XDG_CONFIG_HOME") << QByteArray("conf/") << "conf";
        QTest::newRow("config unset")
            << QByteArray("XDG_CONFIG_HOME") << QByteArray("-") << "home/.config";
        // A relative path is passed over as if the variable were unset, so the answer falls back
        // to the folder under HOME.
        QTest::newRow("config relative")
            << QByteArray("XDG_CONFIG_HOME") << QByteArray("@conf") << "home/.config";
        QTest::newRow("state set") << QByteArray("XDG_STATE_HOME") << QByteArray("st") << "st";
        QTest::newRow("state unset")
            << QByteArray("XDG_STATE_HOME") << QByteArray("-") << "home/.local/state";
        QTest::newRow("state empty")
            << QByteArray("XDG_STATE_HOME") << QByteArray("") << "home/.local/state";
        QTest::newRow("state relative")
            << QByteArray("XDG_STATE_HOME") << QByteArray("@state") << "home/.local/state";
    }
    void folderLocations() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray saved = qgetenv(variable.constData());
        // qgetenv returns an empty array both for an unset variable and for an empty one, so
        // whether it was set is remembered separately for the restore.
        const bool wasSet = qEnvironmentVariableIsSet(variable.constData());
        qputenv("HOME", QFile::encodeName(scratch.filePath("home")));
        if (value == "-")
            qunsetenv(variable.constData());
        else if (value.startsWith('@'))
            qputenv(variable.constData(), value.mid(1));
        else if (value.isEmpty())
            qputenv(variable.constData(), value);
        else
            qputenv(variable.constData(), QFile::encodeName(scratch.filePath(value)));
        // The folder is asked for while the changed environment is in force and compared only
        // after the restore, because a failing QCOMPARE returns at once and would leave the
        // changes to later rows.
        const QString folder =
            variable == "XDG_CONFIG_HOME" ? UserConfigFolder() : UserStateFolder();
        qputenv("HOME", savedHome);
        if (wasSet)
            qputenv(variable.constData(), saved);
        else
            qunsetenv(variable.constData());
        QCOMPARE(folder, scratch.filePath(expected));
    }

    void foldersAreMadeForTheUserAlone_data() {
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("made");
        // Each entry is "path:mode", so the column names both the paths to look at and what to
        // find there.
        QTest::addColumn<QStringList>("after");
        // Every missing level must be made private, not just the last one.
        QTest::newRow("none there")
            << QStringList{} << "a/b/c" << true << QStringList{"a:700", "a/b:700", "a/b/c:700"};
        // A folder that is already there keeps its mode; only the levels made below it get 700.
        QTest::newRow("an open folder above") << QStringList{"a/:755"} << "a/b/c" << true
                                              << QStringList{"a:755", "a/b:700", "a/b/c:700"};
        // An existing folder counts as success even when its group may write to it, and its mode
        // is left at 775.
        QTest::newRow("the folder itself open, a slash after it")
            << QStringList{"a/:755", "a/b/:775"} << "a/b/" << true
            << QStringList{"a:755", "a/b:775"};
        // The link is followed, so the new folder appears inside the link's target.
        QTest::newRow("a link to an open folder") << QStringList{"real/:755", "a->real"} << "a/b"
                                                  << true << QStringList{"real:755", "real/b:700"};
        QTest::newRow("a file above")
            << QStringList{"a:644"} << "a/b" << false << QStringList{"a:644", "a/b:none"};
        QTest::newRow("a file in its place") << QStringList{"a/:755", "a/b:644"} << "a/b" << false
                                             << QStringList{"a:755", "a/b:644"};
        // The call must fail without making the missing target, which is why "gone" is looked at
        // too.
        QTest::newRow("a link to nothing")
            << QStringList{"a->gone"} << "a/b" << false << QStringList{"a:none", "gone:none"};
    }
    void foldersAreMadeForTheUserAlone() {
        QFETCH(QStringList, fixture);
        QFETCH(QString, path);
        QFETCH(bool, made);
        QFETCH(QStringList, after);
        QTemporaryDir scratch;
        const QDir root(scratch.path());
        place(root, fixture);
        QCOMPARE(underUmask022([&] { return MakeUserFolder(root.filePath(path)); }), made);
        QStringList looked;
        // Keeps the part before the colon, "a/b" from "a/b:700", so that modes() builds strings
        // that compare directly with the expected list.
        for (const QString& item : after)
            looked << item.section(u':', 0, 0);
        QCOMPARE(modes(root, looked), after);
    }

    void filesAreMadeForTheUserAlone_data() {
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QByteArray>("content");
        // The missing parent folder is made along with the file, 700 for the one and 600 for the
        // other.
        QTest::newRow("nothing there")
            << QStringList{} << true << QStringList{"d:700", "d/f.ini:600"} << QByteArray();
        QTest::newRow("an open folder")
            << QStringList{"d/:755"} << true << QStringList{"d:755", "d/f.ini:600"} << QByteArray();
        // A file already there is a success: neither its mode nor its content may change.
        QTest::newRow("an open file, kept as it is")
            << QStringList{"d/:755", "d/f.ini:644"} << true << QStringList{"d:755", "d/f.ini:644"}
            << QByteArray("kept");
        QTest::newRow("a folder in its place")
            << QStringList{"d/:755", "d/f.ini/:755"} << false << QStringList{"d:755", "d/f.ini:755"}
            << QByteArray();
        QTest::newRow("a file in the folder's place")
            << QStringList{"d:644"} << false << QStringList{"d:644", "d/f.ini:none"}
            << QByteArray();
    }
    void filesAreMadeForTheUserAlone() {
        QFETCH(QStringList, fixture);
        QFETCH(bool, made);
        QFETCH(QStringList, after);
        QFETCH(QByteArray, content);
        QTemporaryDir scratch;
        const QDir root(scratch.path());
        place(root, fixture);
        const QString file = root.filePath("d/f.ini");
        QCOMPARE(underUmask022([&] { return MakeUserFile(file); }), made);
        QCOMPARE(modes(root, {"d", "d/f.ini"}), after);
        // Where making the file fails there is nothing to read, so the content column of those
        // rows is not used.
        if (made) {
            QFile read(file);
            QVERIFY(read.open(QIODevice::ReadOnly));
            QCOMPARE(read.readAll(), content);
        }
    }
};

// These tests need no windows, so they run without a display.
QTEST_GUILESS_MAIN(TestUserFolders)
#include "test_user_folders.moc"
