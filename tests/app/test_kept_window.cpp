// The game kept for the next start, as the window keeps and offers it: nothing written
// until the new game changes, the state written as it changes, a second window offering it
// in its bar and bringing it back, the offer going once the new game changes, a damaged file
// set aside with a note, and a folder that cannot be written told, never fatal.

#include "app/game_keeper.h"
#include "app/resume_bar.h"
#include "fake_seams.h"
#include "form1_inspector.h"
#include "game/kept_game.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace lexitile;
using lexitile::testing::FakeSeams;

namespace {

// A window started as the program starts it, on the state folder of the test's.
struct Window {
    FakeSeams fake;
    std::unique_ptr<TForm1> form;

    explicit Window(const QString& stateFolder) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder));
        form = std::make_unique<TForm1>(lexitile::testing::smallWordList());
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window did not become active");
    }
    ResumeBar* bar() const { return form->findChild<ResumeBar*>(); }
    const Game& game() const { return TForm1Inspector::game(*form); }
    void type(const QString& rack) { TForm1Inspector::editRack(*form, rack, -1); }
    // Every state handed on is written.
    void flush() { form->findChild<GameKeeper*>()->flush(); }
};

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString poolText(const Game& game) {
    QString text;
    for (const QString& cell : game.pool())
        text += cell;
    return text;
}

} // namespace

class TestKeptWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_cases = 0;
    QString m_state;

    QString gameFile() const { return m_state + "/lexitile/game.json"; }

private slots:
    void init() { m_state = m_dir.filePath(QString("state-%1").arg(++m_cases)); }

    void aGameIsKeptOnceItChangesAndOfferedAgain() {
        QString pool, keys = "1A1\n000";
        {
            Window first(m_state);
            QVERIFY(first.bar()->isHidden());
            first.flush();
            QVERIFY2(!QFileInfo::exists(gameFile()), "a fresh game was kept");
            first.type("CAT");
            ui(*first.form).keyBox->setPlainText(keys);
            ui(*first.form).playerButtons[1]->click();
            first.type("DOG");
            first.flush();
            const KeptGameRead read = ReadKeptGameText(fileText(gameFile()));
            QCOMPARE(read.problem, QString());
            QCOMPARE(read.record->racks[0], "CAT");
            QCOMPARE(read.record->racks[1], "DOG");
            QCOMPARE(read.record->player, 1);
            QCOMPARE(read.record->keys, keys);
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(gameFile()).constData(), &status), 0);
            QCOMPARE(status.st_mode & 07777, 0600u);
            pool = poolText(first.game());
        }

        // Closing a window whose new game never changed keeps the last game.
        {
            Window untouched(m_state);
            QVERIFY(untouched.bar()->offering());
        }
        Window second(m_state);
        ResumeBar* bar = second.bar();
        QVERIFY(bar->offering());
        QVERIFY2(bar->text().startsWith("The last game, kept ") &&
                     bar->text().endsWith(": 2 players, Player 2's turn."),
                 qPrintable(bar->text()));
        QCOMPARE(ui(*second.form).rackBox->text(), ".......");
        QTest::mouseClick(bar->resumeButton(), Qt::LeftButton);
        QVERIFY(bar->isHidden());
        QCOMPARE(TForm1Inspector::curPlayer(*second.form), 1);
        QCOMPARE(ui(*second.form).rackBox->text(), "DOG");
        QCOMPARE(ui(*second.form).keyBox->toPlainText(), keys);
        QCOMPARE(poolText(second.game()), pool);
        QVERIFY(!ui(*second.form).clockTimer->isActive());
        QCOMPARE(ui(*second.form).clockLabel->text(), "3:00");
        QVERIFY(ui(*second.form).rackBox->hasFocus());
        ui(*second.form).playerButtons[0]->click();
        QCOMPARE(ui(*second.form).rackBox->text(), "CAT");
        QVERIFY(TForm1Inspector::game(*second.form).auditProblems().isEmpty());
    }

    void theOfferGoesOnceTheNewGameChanges() {
        {
            Window first(m_state);
            first.type("CAT");
        }
        Window second(m_state);
        QVERIFY(second.bar()->offering());
        second.type("ZAP");
        QVERIFY(second.bar()->isHidden());
        second.flush();
        QCOMPARE(ReadKeptGameText(fileText(gameFile())).record->racks[0], "ZAP");
        // Resume is no longer on offer, even if asked for.
        QTest::mouseClick(second.bar()->resumeButton(), Qt::LeftButton);
        QCOMPARE(ui(*second.form).rackBox->text(), "ZAP");
    }

    void aDamagedFileIsSetAsideWithANote_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("cut short")
            << QByteArray("{\"format\": \"lexitile-game\", \"vers") << "it is not a kept game";
        QTest::newRow("another file") << QByteArray("[1, 2, 3]") << "it is not a kept game";
    }
    void aDamagedFileIsSetAsideWithANote() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        QVERIFY(QDir().mkpath(m_state + "/lexitile"));
        QFile file(gameFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        Window window(m_state);
        QVERIFY(!window.bar()->offering());
        QVERIFY(!window.bar()->isHidden());
        QVERIFY2(window.bar()->text().startsWith("The last game was not taken up, since " + why +
                                                 ": it was set aside as game.json.set-aside-"),
                 qPrintable(window.bar()->text()));
        QVERIFY(!QFileInfo::exists(gameFile()));
        const QStringList aside =
            QDir(m_state + "/lexitile").entryList({"game.json.set-aside-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileText(m_state + "/lexitile/" + aside.first()), text);
        // The new game is kept as usual.
        window.type("CAT");
        window.flush();
        QVERIFY(ReadKeptGameText(fileText(gameFile())).record);
    }

    // Where the state cannot be written (its folder cannot be made, or a file-size limit
    // stops the write: as on a full disk), the bar says so, the game goes on, and the last
    // state written stays as it was.
    void aStateThatCannotBeWrittenIsTold_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a file where the folder goes") << "file";
        QTest::newRow("a file-size limit") << "limit";
    }
    void aStateThatCannotBeWrittenIsTold() {
        QFETCH(QString, how);
        QByteArray before;
        if (how == "file") {
            QVERIFY(QDir().mkpath(m_state));
            QFile blocker(m_state + "/lexitile");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            Window first(m_state);
            first.type("CAT");
            first.flush();
            before = fileText(gameFile());
            QVERIFY(!before.isEmpty());
        }
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit unlimited = limit;
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        if (how == "limit") {
            limit.rlim_cur = 64;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        {
            Window window(m_state);
            window.type("DOG");
            window.flush();
            QTRY_VERIFY(!window.bar()->isHidden() && !window.bar()->offering());
            QVERIFY2(
                window.bar()->text().startsWith("This game cannot be kept for the next start: "),
                qPrintable(window.bar()->text()));
            QCOMPARE(ui(*window.form).rackBox->text(), "DOG");
            // One note, not one a change.
            window.type("DOGS");
            window.flush();
            QCOMPARE(ui(*window.form).rackBox->text(), "DOGS");
        }
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, handler);
        if (how == "limit")
            QCOMPARE(fileText(gameFile()), before);
        QVERIFY(!QFileInfo::exists(gameFile() + ".new"));
    }
};

QTEST_MAIN(TestKeptWindow)
#include "test_kept_window.moc"
