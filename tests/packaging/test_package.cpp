// The Debian package as a user gets it: built by CPack from this build folder, unpacked
// into a scratch folder, and both programs run from there through their links on the
// search path.

#include "package_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace lexitile::packaging;

namespace {

// The first three come from the build as compile-time strings. They name folders outside the
// unpacked tree, so they are used as they stand and are not passed to root().
const QString BuildDir = QStringLiteral(LEXITILE_BUILD_DIR);
const QString SourceDir = QStringLiteral(LEXITILE_SOURCE_DIR);
const QString BuildBinDir = QStringLiteral(LEXITILE_BUILD_BIN_DIR);
// Relative to the unpacked tree, with no leading slash. QDir::filePath() hands back an absolute
// path unchanged, so a slash here would make root() point at the host system instead of the
// scratch folder.
const QString PkgDir = QStringLiteral("usr/" LEXITILE_INSTALL_LIBDIR "/lexitile");
const QString ShareDir = QStringLiteral("usr/share/lexitile");
// The menu entry, both icons and the metainfo file are named from this plus an ending, and the
// entry's Icon line must hold it bare.
const QString AppId = QStringLiteral("org.lexitile.lexitile");

// Lines a sanitizer, the loader or Qt would print when something went wrong.
const QRegularExpression
    Alarming(QStringLiteral("error|cannot|failed|sanitizer|warning|abort|segmentation"),
             QRegularExpression::CaseInsensitiveOption);

} // namespace

// Qt Test calls initTestCase() first and runs no test function if it fails, so the others rely on
// m_debPath and m_root being set. All of them share the one unpacked tree; the test that needs
// another word list changes a copy, which keeps the order of the tests free.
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
    void lintianFindsNothing();
    void changelogAndCopyright();

private:
    // Takes a path below the unpacked tree, without a leading slash, and is meaningful once
    // initTestCase() has set m_root.
    QString root(const QString& relative) const { return m_root.filePath(relative); }

    // Holds the built package in "out" and the unpacked tree in "root"; both are deleted with the
    // test object.
    QTemporaryDir m_scratch;
    QTemporaryDir m_home; // the programs' home folder: empty, so no list of the user's own
    // Lies inside m_scratch. Until initTestCase() sets it, a default QDir means the current
    // folder.
    QDir m_root;
    QString m_debPath;
};

void TestPackage::initTestCase() {
    // The folders were made in the constructors, which cannot report failure, so this is the first
    // place to notice it.
    QVERIFY(m_scratch.isValid());
    QVERIFY(m_home.isValid());
    QString why;
    // An empty path is the sign of failure, and the reason is then in why.
    m_debPath = buildPackage(QStringLiteral(LEXITILE_CPACK_COMMAND), BuildDir,
                             m_scratch.filePath(QStringLiteral("out")), &why);
    QVERIFY2(!m_debPath.isEmpty(), qPrintable(why));

    m_root.setPath(m_scratch.filePath(QStringLiteral("root")));
    // With -x the files are only extracted: no package scripts run and the system's package
    // database stays untouched, so no root rights are needed. The target folder is created on the
    // way.
    const RunResult unpack =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_debPath, m_root.path()});
    QVERIFY2(succeeded(unpack), qPrintable(describe(unpack)));
}

// A row with resolvesTo set must be a relative link to that file; a row without it must be a plain
// file. So "guide" is a plain file under ShareDir compared with its source, while "guide in doc"
// is a link that must end at that same file. An empty sameAs leaves the content unchecked.
void TestPackage::layout_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("resolvesTo"); // for a link: the file it leads to
    QTest::addColumn<QString>("sameAs");     // a source file with the same content
    // For a link this is the permission of the file it leads to, which is why the two command
    // links expect true.
    QTest::addColumn<bool>("executable");

    const QString doc = QStringLiteral("usr/share/doc/lexitile/");
    const QString man = QStringLiteral("usr/share/man/man6/");
    QTest::newRow("window program") << PkgDir + "/Lexitile"
                                    << ""
                                    << "" << true;
    QTest::newRow("terminal program") << PkgDir + "/lexitile-find"
                                      << ""
                                      << "" << true;
    QTest::newRow("default word list") << ShareDir + "/Allwords.txt"
                                       << "" << SourceDir + "/data/Allwords.txt" << false;
    QTest::newRow("guide") << ShareDir + "/guide.html"
                           << "" << SourceDir + "/docs/guide.html" << false;
    QTest::newRow("guide's picture") << ShareDir + "/window.png"
                                     << "" << SourceDir + "/docs/window.png" << false;
    // Each picture gives three rows: the one real file under ShareDir, compared with its source,
    // then the links beside the programs and in the doc folder.
    for (const char* picture : {"filter-bar.png", "resume-bar.png"}) {
        QTest::addRow("guide's %s", picture) << ShareDir + "/" + picture << ""
                                             << SourceDir + "/docs/" + picture << false;
        QTest::addRow("%s beside the programs", picture)
            << PkgDir + "/" + picture << ShareDir + "/" + picture << "" << false;
        QTest::addRow("%s in doc", picture)
            << doc + picture << ShareDir + "/" + picture << "" << false;
    }
    // The programs find both beside them, through links rather than second copies.
    QTest::newRow("word list beside the programs")
        << PkgDir + "/Allwords.txt" << ShareDir + "/Allwords.txt"
        << "" << false;
    QTest::newRow("guide beside the programs") << PkgDir + "/guide.html" << ShareDir + "/guide.html"
                                               << "" << false;
    QTest::newRow("guide in doc") << doc + "guide.html" << ShareDir + "/guide.html"
                                  << "" << false;
    // The guide shows its picture from whichever of its folders it is opened in.
    QTest::newRow("picture beside the programs")
        << PkgDir + "/window.png" << ShareDir + "/window.png"
        << "" << false;
    QTest::newRow("picture in doc") << doc + "window.png" << ShareDir + "/window.png"
                                    << "" << false;
    QTest::newRow("lexitile command") << "usr/games/lexitile" << PkgDir + "/Lexitile"
                                      << "" << true;
    QTest::newRow("lexitile-find command") << "usr/games/lexitile-find" << PkgDir + "/lexitile-find"
                                           << "" << true;
    QTest::newRow("copyright") << doc + "copyright"
                               << "" << SourceDir + "/packaging/copyright" << false;
    // Compressed in the package, so it has no source file to equal byte for byte;
    // changelogAndCopyright() unpacks it and checks its first line.
    QTest::newRow("changelog") << doc + "changelog.gz"
                               << ""
                               << "" << false;
    QTest::newRow("window manual page") << man + "lexitile.6.gz"
                                        << ""
                                        << "" << false;
    QTest::newRow("terminal manual page") << man + "lexitile-find.6.gz"
                                          << ""
                                          << "" << false;
    QTest::newRow("menu entry") << "usr/share/applications/" + AppId + ".desktop"
                                << "" << SourceDir + "/packaging/" + AppId + ".desktop" << false;
    QTest::newRow("scalable icon") << "usr/share/icons/hicolor/scalable/apps/" + AppId + ".svg"
                                   << "" << SourceDir + "/packaging/" + AppId + ".svg" << false;
    QTest::newRow("48 pixel icon") << "usr/share/icons/hicolor/48x48/apps/" + AppId + ".png"
                                   << "" << SourceDir + "/packaging/" + AppId + ".png" << false;
    // No source is named to compare with; desktopIntegration() validates its content instead.
    QTest::newRow("metainfo") << "usr/share/metainfo/" + AppId + ".metainfo.xml"
                              << ""
                              << "" << false;
}

void TestPackage::layout() {
    QFETCH(QString, path);
    QFETCH(QString, resolvesTo);
    QFETCH(QString, sameAs);
    QFETCH(bool, executable);

    // QFileInfo follows links, so exists() is false for a link whose target is absent, and
    // isExecutable() below speaks of the target.
    const QFileInfo info(root(path));
    QVERIFY2(info.exists(), qPrintable(path + " is not in the package"));
    if (!resolvesTo.isEmpty()) {
        QVERIFY2(info.isSymLink(), qPrintable(path + " is not a link"));
        // Both sides are fully resolved, so a scratch folder that itself lies behind a link does
        // not upset the comparison, and neither does a chain of links.
        QCOMPARE(info.canonicalFilePath(), QFileInfo(root(resolvesTo)).canonicalFilePath());
        // Relative, so that it holds wherever the package is unpacked.
        char linkText[4096] = {};
        // The raw text is needed because QFileInfo::symLinkTarget() always gives an absolute path.
        // readlink() writes no terminating null; the zeroed buffer and the byte held back keep
        // linkText a valid string for the message below.
        const ssize_t length = ::readlink(QFile::encodeName(info.filePath()).constData(), linkText,
                                          sizeof linkText - 1);
        QVERIFY(length > 0);
        QVERIFY2(linkText[0] != '/', linkText);
    } else {
        // isFile() is also true for a link to a file, so a link has to be ruled out separately.
        QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(path + " is not a plain file"));
    }
    // Checked in both directions: a program without the execute permission fails, and so does a
    // data file that has it.
    QCOMPARE(info.isExecutable(), executable);
    if (!sameAs.isEmpty())
        QCOMPARE(fileHash(info.filePath()), fileHash(sameAs));
}

void TestPackage::controlFields() {
    // Asked for several fields, dpkg-deb prints each as "Name: value"; asked for one, it prints
    // the bare value, and the searches below would no longer match.
    const RunResult fields =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_debPath, QStringLiteral("Package"),
                                         QStringLiteral("Version"), QStringLiteral("Depends")});
    QVERIFY2(succeeded(fields), qPrintable(describe(fields)));
    const QString text = QString::fromUtf8(fields.out);
    // The line end is part of the match, so a longer name that begins with "lexitile" fails.
    QVERIFY2(text.contains(QStringLiteral("Package: lexitile\n")), qPrintable(text));
    // No line end here, so text after the version, such as a package revision, is accepted.
    QVERIFY2(text.contains(QStringLiteral("Version: " LEXITILE_VERSION)), qPrintable(text));
    // Computed from the programs' own library needs, not written by hand.
    QVERIFY2(text.contains(QStringLiteral("libqt6widgets6")), qPrintable(text));
    // A plain substring search, so a library package with an ending, such as libqt6core6t64,
    // passes as well.
    QVERIFY2(text.contains(QStringLiteral("libqt6core6")), qPrintable(text));
    // Without these fonts the help texts are clipped and the search button's caption is cut.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^Depends: .*\\bfonts-liberation\\b"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(text));
}

void TestPackage::desktopIntegration() {
    const QString metainfo = root("usr/share/metainfo/" + AppId + ".metainfo.xml");
    // Without network access the result does not depend on whether the links in the metainfo can
    // be reached.
    const RunResult validate =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--pedantic"), metainfo});
    QVERIFY2(succeeded(validate), qPrintable(describe(validate) + QString::fromUtf8(validate.out)));
    // Pedantic remarks need not change the exit status, so they are looked for in the output.
    QVERIFY2(!validate.out.contains("pedantic:"), validate.out.constData());

    const QString desktop = root("usr/share/applications/" + AppId + ".desktop");
    // A missing tool gives a warning and not QSKIP, because QSKIP would leave the function and
    // drop the checks of the command and icon below.
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        const RunResult check = run(QStringLiteral("desktop-file-validate"), {desktop});
        // The validator can print hints and still exit with success, so its output must be empty
        // too.
        QVERIFY2(succeeded(check) && check.out.isEmpty(),
                 qPrintable(describe(check) + QString::fromUtf8(check.out)));
    } else {
        qWarning("desktop-file-validate is not installed: the menu entry is checked by hand");
    }

    // The entry starts a command the package puts on the search path, with its own icon.
    QFile entry(desktop);
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString entryText = QString::fromUtf8(entry.readAll());
    // Captures the command up to the first space: "Exec=lexitile %f" would give "lexitile". The
    // multiline option lets ^ match at the start of any line and not just at the start of the
    // file.
    const QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^Exec=(\\S+)"), QRegularExpression::MultilineOption)
            .match(entryText);
    QVERIFY(exec.hasMatch());
    // The captured name is appended to usr/games, so a command given as a full path or installed
    // elsewhere fails.
    QVERIFY(QFileInfo(root("usr/games/" + exec.captured(1))).isExecutable());
    // With a line end on both sides the whole line must match; an icon given with a folder or a
    // file ending fails.
    QVERIFY(entryText.contains(QStringLiteral("\nIcon=") + AppId + '\n'));

    // A missing or unreadable picture gives a null image of size 0 by 0, so the size check covers
    // that case too.
    const QImage icon(root("usr/share/icons/hicolor/48x48/apps/" + AppId + ".png"));
    QCOMPARE(icon.size(), QSize(48, 48));
}

// The first argument is the rack and each further one is a key, which findMatchesBuildTree()
// relies on when it counts the keys.
void TestPackage::findMatchesBuildTree_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("seven tiles, two keys") << QStringList{"RETAINS", "2F3", "000"};
    QTest::newRow("blank as question mark") << QStringList{"RETAI?", "9Z9"};
    // The space is part of a single argument, a rack of four characters.
    QTest::newRow("blank as space, opening word") << QStringList{"QU Z", "000"};
    QTest::newRow("short rack") << QStringList{"AT", "1C1"};
}

// Both programs get the same arguments, working folder and environment, so a difference in their
// output can only come from the programs or the files they find.
void TestPackage::findMatchesBuildTree() {
    QFETCH(QStringList, args);
    QTemporaryDir elsewhere; // neither folder holds a word list
    QVERIFY(elsewhere.isValid());
    const QProcessEnvironment env = cleanEnvironment(m_home.path());
    const RunResult installed =
        run(root(QStringLiteral("usr/games/lexitile-find")), args, elsewhere.path(), env);
    const RunResult built =
        run(BuildBinDir + QStringLiteral("/lexitile-find"), args, elsewhere.path(), env);
    QVERIFY2(succeeded(installed), qPrintable(describe(installed)));
    QVERIFY2(succeeded(built), qPrintable(describe(built)));
    QVERIFY2(installed.err.isEmpty(), installed.err.constData());
    // Words were found, so the default list was read, and they are the same words.
    const qsizetype keys = args.size() - 1;
    QVERIFY2(installed.out.count('\n') > keys, installed.out.constData());
    QCOMPARE(installed.out, built.out);
}

void TestPackage::findReadsTheListBesideIt() {
    // A copy of the unpacked tree with another list in the place of the default one.
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    // With -a links are copied as links. Followed instead, the command in usr/games would become a
    // separate program file with no list beside it. Being relative, the copied links lead into the
    // copy.
    const RunResult cp =
        run(QStringLiteral("cp"), {QStringLiteral("-a"), root("usr"), copy.path()});
    QVERIFY2(succeeded(cp), qPrintable(describe(cp)));
    // This is the real file that the link beside the programs points to. Changing it in the copy
    // leaves the shared tree as the other tests need it.
    QFile list(copy.filePath(ShareDir + "/Allwords.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write("act\ncat\nzzyzx\n");
    // Closing flushes the text to disk before the program is started.
    list.close();

    // From the rack TAC the new list allows ACT and CAT but not ZZYZX, so the expected output has
    // the header and two words.
    const QProcessEnvironment env = cleanEnvironment(m_home.path());
    const QStringList args{QStringLiteral("TAC"), QStringLiteral("000")};
    const RunResult own =
        run(copy.filePath(QStringLiteral("usr/games/lexitile-find")), args, m_home.path(), env);
    const RunResult shipped =
        run(root(QStringLiteral("usr/games/lexitile-find")), args, m_home.path(), env);
    QVERIFY2(succeeded(own), qPrintable(describe(own)));
    QVERIFY2(succeeded(shipped), qPrintable(describe(shipped)));
    // Through the links, the list of the copy's own tree and no other.
    QCOMPARE(own.out, QByteArray("== 000 ==\nACT (5)\nCAT (5)\n"));
    // Guards against a check that proves nothing: if the shipped list gave the same two words, the
    // output could not tell which list was read.
    QVERIFY(own.out != shipped.out);
}

void TestPackage::windowStartsAndReadsItsList() {
    // QTemporaryDir creates its folder with access for its owner alone, which Qt expects of
    // XDG_RUNTIME_DIR.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env = cleanEnvironment(m_home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Through the link on the search path and the one beside it, it reads the list
    // installed with it.
    QByteArray err;
    // An empty text means success. The error output is collected separately because the window can
    // start properly and still have printed complaints.
    const QString trouble =
        windowReadsAndRuns(root(QStringLiteral("usr/games/lexitile")), {}, env, runtime.path(),
                           root(ShareDir), QStringLiteral("Allwords.txt"), &err);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    // The words match in any case and inside longer ones, so "Aborted" and "errors" are caught
    // too.
    QVERIFY2(!Alarming.match(QString::fromLocal8Bit(err)).hasMatch(), err.constData());
}

void TestPackage::lintianFindsNothing() {
    // Here the whole test depends on the tool, so it is skipped and not passed with a warning.
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed (scripts/lexitile.sh test installs it)");
    // A display limit of 0 lifts the cap on repeated tags, so the failure text shows them in full.
    // Naming "warning" in --fail-on makes warnings fail the run as well as errors.
    const RunResult lintian =
        run(QStringLiteral("lintian"),
            {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
             QStringLiteral("--fail-on"), QStringLiteral("error,warning"), m_debPath});
    // Errors and warnings only: the informational tags are matters of taste.
    QVERIFY2(succeeded(lintian), qPrintable(describe(lintian)));
    // Lintian starts each finding with its severity letter, so lines with "I: " pass while "E: "
    // and "W: " fail.
    QVERIFY2(!QString::fromUtf8(lintian.out)
                  .contains(QRegularExpression(QStringLiteral("^[EW]: "),
                                               QRegularExpression::MultilineOption)),
             lintian.out.constData());
}

void TestPackage::changelogAndCopyright() {
    // With -dc gzip writes the text to its output and leaves the packaged file in place.
    const RunResult changelog =
        run(QStringLiteral("gzip"),
            {QStringLiteral("-dc"), root("usr/share/doc/lexitile/changelog.gz")});
    QVERIFY2(succeeded(changelog), qPrintable(describe(changelog)));
    // A Debian changelog has its newest entry on top, so a new program version without an entry of
    // its own fails here.
    QVERIFY2(changelog.out.startsWith("lexitile (" LEXITILE_VERSION ") unstable; urgency=medium\n"),
             changelog.out.constData());

    // Machine-readable, covering the program and the word list with its own holder.
    QFile copyright(root("usr/share/doc/lexitile/copyright"));
    QVERIFY(copyright.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(copyright.readAll());
    QVERIFY(text.startsWith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    // The leading line end ties "Files:" to the start of a line, and the three fields must follow
    // each other in just this order.
    QVERIFY(text.contains("\nFiles: *\nCopyright: 2026 Lexitile Search developers\n"
                          "License: Expat\n"));
    QVERIFY(text.contains("\nFiles: data/Allwords.txt\nCopyright: Sindre Sorhus"));
    // The full text stands in a License paragraph of its own, where continuation lines begin with
    // a space.
    QVERIFY(text.contains("\nLicense: Expat\n Permission is hereby granted"));
}

// No GUI application is needed: QImage works without one, and the window program runs as a process
// of its own.
QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
