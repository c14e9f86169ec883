// The result box's orders and its find bar, as the player drives them: the context menu's
// three orders and their shortcuts, the order kept in the settings file across a restart,
// playing a word from a re-ordered list, and finding text without changing the list.

#include "app/filter_bar.h"
#include "app/find_bar.h"
#include "app/form1.h"
#include "app/result_order_menu.h"
#include "fake_seams.h"
#include "form1_inspector.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

#include <sys/stat.h>

using lexitile::ResultOrder;
using lexitile::TForm1;
using lexitile::TForm1Inspector;

namespace {

const QString Found = "== 1A3 ==\nTAXI (11)\nACT (5)\nCAT (5)\n== 000 ==\nTA (2)\nAT (2)\nAX (9)\n";
// Score order sorts inside a key's block, not across blocks: AX (9) moves to the top of 000 but
// stays below CAT (5) of 1A3. Equal scores keep their found order, as TA and AT do.
const QString Score = "== 1A3 ==\nTAXI (11)\nACT (5)\nCAT (5)\n== 000 ==\nAX (9)\nTA (2)\nAT (2)\n";
const QString Alpha = "== 1A3 ==\nACT (5)\nCAT (5)\nTAXI (11)\n== 000 ==\nAT (2)\nAX (9)\nTA (2)\n";

// A window on a list of its own, with the player's settings in a folder of the test's.
struct Window {
    // Declared before form, so it is constructed first and destroyed last; the form's constructor
    // and destructor both run while it exists.
    lexitile::testing::FakeSeams fake;
    std::unique_ptr<TForm1> form;

    explicit Window(const QString& listPath) : form(std::make_unique<TForm1>(listPath)) {
        form->show();
        form->activateWindow();
        // Key clicks, shortcuts and focus checks need an active window. If activation fails, the
        // case logs this warning and runs on, so the cause of a later focus failure is in the log.
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window did not become active");
    }

    void search(const QString& rack = "TAXIC", const QString& keys = "1A3\n000") {
        TForm1Inspector::editRack(*form, rack, -1);
        ui(*form).keyBox->setPlainText(keys);
        QTest::mouseClick(ui(*form).searchButton, Qt::LeftButton);
    }
    QString results() const { return ui(*form).resultBox->toPlainText(); }
    QString description() const { return ui(*form).resultBox->accessibleDescription(); }

    QAction* orderAction(const QString& caption) const {
        for (QAction* action : ui(*form).resultBox->actions())
            if (action->text().remove(u'&') == caption)
                return action;
        qFatal("no action %s", qPrintable(caption));
    }

    void clickResultLine(int line) {
        auto* results = ui(*form).resultBox;
        QTextCursor cursor(results->document()->findBlockByNumber(line));
        const QRect at = results->cursorRect(cursor);
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, at.center() + QPoint(4, 0));
    }

    lexitile::FindBar* findBar() const { return form->findChild<lexitile::FindBar*>(); }
    lexitile::FilterBar* filterBar() const { return form->findChild<lexitile::FilterBar*>(); }
};

QString keptOrder(const QString& configFolder) {
    QFile file(configFolder + "/lexitile/lexitile.ini");
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    return QString::fromUtf8(file.readAll());
}

// The permission bits of the file or folder at path; -1 when there is none.
int modeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

} // namespace

class TestResultBox : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_listPath;
    QString m_config;

private slots:
    // ZAX is in none of the expected results, as the rack TAXIC has no Z. QFile's destructor
    // closes the file here, which flushes the words before a window reads them.
    void initTestCase() {
        m_listPath = m_dir.filePath("words.txt");
        QFile list(m_listPath);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("ta\ncat\ntaxi\nact\nax\nzax\nat\n");
    }

    // Qt Test calls this before a case and again for each further data row, so a case with three
    // rows gets three folders. The folder is named here, the first one config-1, but not created.
    void init() {
        // Every case starts with no settings file, in a folder of its own.
        static int count = 0;
        m_config = m_dir.filePath(QString("config-%1").arg(++count));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    }

    // Each order chosen is told, the one chosen already too.
    void aChosenOrderIsTold() {
        Window w(m_listPath);
        w.search();
        QSignalSpy told(w.form->findChild<lexitile::ResultOrderMenu*>(),
                        &lexitile::ResultOrderMenu::told);
        ui(*w.form).resultBox->setFocus();
        for (const Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_1, Qt::Key_1})
            QTest::keyClick(ui(*w.form).resultBox, key, Qt::ControlModifier);
        QStringList notices;
        for (const QList<QVariant>& notice : told)
            notices.append(notice.constFirst().toString());
        QCOMPARE(notices, (QStringList{"Listed highest score first", "Listed A to Z",
                                       "Listed as found", "Listed as found"}));
    }

    void choosingAnOrderReordersTheListAtOnce() {
        Window w(m_listPath);
        w.search();
        QCOMPARE(w.results(), Found);
        QVERIFY(w.description().startsWith("Listed as found. "));

        w.orderAction("Highest score first")->trigger();
        QCOMPARE(w.results(), Score);
        QVERIFY2(w.description().startsWith("Listed highest score first. Click a word"),
                 qPrintable(w.description()));
        QCOMPARE(ui(*w.form).resultBox->textCursor().position(), 0);

        // By keyboard, while the box has the focus.
        ui(*w.form).resultBox->setFocus();
        QTest::keyClick(ui(*w.form).resultBox, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(w.results(), Alpha);
        QVERIFY(w.description().startsWith("Listed A to Z. "));
        QTest::keyClick(ui(*w.form).resultBox, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(w.results(), Found);

        // A later search comes in the chosen order.
        QTest::keyClick(ui(*w.form).resultBox, Qt::Key_2, Qt::ControlModifier);
        w.search("TAXIC", "000");
        QCOMPARE(w.results(), "== 000 ==\nTAXI (11)\nAX (9)\nACT (5)\nCAT (5)\nTA (2)\nAT (2)\n");
        QVERIFY(w.fake.messageTexts().isEmpty());
    }

    // The order told is the order shown, whatever else changed the box: the last player's
    // list is never shown again, and a list typed over, or typed over and undone, is shown
    // in the order chosen.
    void aReorderShowsWhatItTells_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the next player") << "player"
                                         << "";
        QTest::newRow("a reset") << "reset"
                                 << "";
        QTest::newRow("a typed line") << "typed" << Score;
        QTest::newRow("a typed line undone") << "undone" << Score;
    }
    void aReorderShowsWhatItTells() {
        QFETCH(QString, change);
        QFETCH(QString, shown);
        Window w(m_listPath);
        w.search();
        if (change == "player") {
            ui(*w.form).playerButtons[1]->click();
        } else if (change == "reset") {
            QTest::mouseClick(ui(*w.form).resetButton, Qt::LeftButton);
        } else {
            ui(*w.form).resultBox->setFocus();
            QTest::keyClick(ui(*w.form).resultBox, Qt::Key_X);
            QCOMPARE(w.results(), "x" + Found);
            if (change == "undone") {
                QTest::keyClick(ui(*w.form).resultBox, Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(w.results(), Found);
            }
        }
        w.orderAction("Highest score first")->trigger();
        QCOMPARE(w.results(), shown);
        QVERIFY(w.description().startsWith("Listed highest score first. "));
    }

    void theMenuShowsTheOrdersWithTheirShortcuts() {
        Window w(m_listPath);
        QStringList shown;
        for (QAction* action : ui(*w.form).resultBox->actions())
            shown << action->text() + " " + action->shortcut().toString();
        QCOMPARE(shown,
                 (QStringList{"&Find… Ctrl+F", "&As found Ctrl+1", "&Highest score first Ctrl+2",
                              "A to &Z Ctrl+3", "Fi&lter… Ctrl+L"}));
        QCOMPARE(ui(*w.form).resultBox->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(w.description(),
                 QString("Listed as found. Click a word, or move to its line and press Enter, "
                         "to take its tiles off the rack. Order: Ctrl+1 as found, Ctrl+2 highest "
                         "score first, Ctrl+3 A to Z. Ctrl+F finds text in the list, Ctrl+L "
                         "filters its words."));
    }

    void theOrderIsKeptAcrossARestart() {
        {
            // The inner scope destroys the first window before the settings are read and the
            // second window is built, which stands for the restart.
            Window w(m_listPath);
            w.orderAction("A to Z")->trigger();
        }
        QCOMPARE(keptOrder(m_config), QString("[results]\norder=alpha\n"));
        Window again(m_listPath);
        QVERIFY(again.orderAction("A to Z")->isChecked());
        again.search();
        QCOMPARE(again.results(), Alpha);
    }

    // Under the usual umask of a shared machine, the settings folders the window makes and
    // the settings file are the user's alone; a folder or file that was there keeps its mode.
    void keptOrderIsTheUsersAlone_data() {
        QTest::addColumn<int>("configMode"); // of the config folder before; 0: none
        QTest::addColumn<int>("fileMode");   // of the settings file before; 0: none
        QTest::newRow("no folder") << 0 << 0;
        QTest::newRow("an open config folder") << 0755 << 0;
        QTest::newRow("an open settings file") << 0755 << 0644;
    }
    void keptOrderIsTheUsersAlone() {
        QFETCH(int, configMode);
        QFETCH(int, fileMode);
        const QString folder = m_config + "/lexitile";
        const QString file = folder + "/lexitile.ini";
        if (configMode != 0) {
            QVERIFY(QDir().mkdir(m_config));
            QCOMPARE(::chmod(QFile::encodeName(m_config).constData(), configMode), 0);
        }
        if (fileMode != 0) {
            QVERIFY(QDir().mkdir(folder));
            QFile settings(file);
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.close();
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), fileMode), 0);
        }
        const int folderMode = modeOf(folder);
        const mode_t saved = ::umask(022);
        {
            Window w(m_listPath);
            w.orderAction("A to Z")->trigger();
        }
        ::umask(saved);
        QCOMPARE(keptOrder(m_config), QString("[results]\norder=alpha\n"));
        QCOMPARE(modeOf(m_config), configMode != 0 ? configMode : 0700);
        QCOMPARE(modeOf(folder), folderMode != -1 ? folderMode : 0700);
        QCOMPARE(modeOf(file), fileMode != 0 ? fileMode : 0600);
    }

    void anUnknownKeptOrderIsAsFound() {
        // init() has named the folder but not made it, so it is made first; close() then flushes
        // the text before the window reads it.
        QDir().mkpath(m_config + "/lexitile");
        QFile file(m_config + "/lexitile/lexitile.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[results]\norder=size\n");
        file.close();
        Window w(m_listPath);
        w.search();
        QCOMPARE(w.results(), Found);
    }

    void playingWorksOnAReorderedList() {
        Window w(m_listPath);
        w.search();
        w.orderAction("Highest score first")->trigger();
        w.clickResultLine(5); // AX (9) under 000, first of its block now
        QCOMPARE(ui(*w.form).rackBox->text(), QString("TIC"));
        QVERIFY(TForm1Inspector::wordPlayed(w.form.get()[0]));
        // Re-ordering is not a new search: the played word stays played.
        w.orderAction("As found")->trigger();
        QCOMPARE(w.results(), Found);
        w.clickResultLine(2);
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{"Word has already been selected and tiles removed from your set!"});
        QCOMPARE(ui(*w.form).rackBox->text(), QString("TIC"));
    }

    void findBarFindsWithoutChangingTheList() {
        Window w(m_listPath);
        w.search();
        ui(*w.form).resultBox->setFocus();
        QTest::keyClick(ui(*w.form).resultBox, Qt::Key_F, Qt::ControlModifier);
        lexitile::FindBar* bar = w.findBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->field());
        // Not over the list: just below it.
        QVERIFY(bar->geometry().top() > ui(*w.form).resultBox->geometry().bottom());

        QSignalSpy told(bar, &lexitile::FindBar::told);
        QTest::keyClicks(bar->field(), "at");
        const auto match = [&] {
            const QTextCursor c = ui(*w.form).resultBox->textCursor();
            return QString("%1:%2").arg(c.block().blockNumber()).arg(c.selectedText());
        };
        QCOMPARE(match(), QString("3:AT")); // cAT (5), any case... the first "at"
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(match(), QString("6:AT"));
        QCOMPARE(bar->status(), QString());
        QTest::keyClick(bar->field(), Qt::Key_F3);
        QCOMPARE(match(), QString("3:AT"));
        QCOMPARE(bar->status(), QString("Wrapped to the top"));
        QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(match(), QString("6:AT"));
        QCOMPARE(bar->status(), QString("Wrapped to the end"));

        QTest::keyClicks(bar->field(), "q");
        QCOMPARE(bar->status(), QString("Not found: atq"));
        QCOMPARE(bar->field()->accessibleDescription(), QString("Not found: atq"));
        QCOMPARE(w.results(), Found);
        // Every find is told: the line found and where it stands among the list's 8 lines.
        QStringList notices;
        for (const QList<QVariant>& notice : told)
            notices.append(notice.constFirst().toString());
        QCOMPARE(notices,
                 (QStringList{"== 1A3 ==, line 1 of 8", "CAT (5), line 4 of 8",
                              "AT (2), line 7 of 8", "Wrapped to the top. CAT (5), line 4 of 8",
                              "Wrapped to the end. AT (2), line 7 of 8", "Not found: atq"}));

        // Escape hands the box back with the caret on the match; Return plays its line.
        bar->field()->setText("ax");
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), ui(*w.form).resultBox);
        QTest::keyClick(ui(*w.form).resultBox, Qt::Key_Return);
        QCOMPARE(ui(*w.form).rackBox->text(), QString("TIC"));
        QCOMPARE(w.results(), Found);
    }

    // The filter bar shows some of the list's words, every key's line kept; the list itself
    // stays whole, a word from the filtered list plays, and the order applies within.
    void filterBarShowsTheWordsItKeeps() {
        Window w(m_listPath);
        w.search();
        lexitile::TMemo* box = ui(*w.form).resultBox;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_L, Qt::ControlModifier);
        lexitile::FilterBar* bar = w.filterBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->patternField());
        QCOMPARE(bar->status(), QString("Showing all 6 words"));
        QVERIFY(bar->geometry().top() > box->geometry().bottom());

        QTest::keyClicks(bar->patternField(), "?a*");
        QCOMPARE(w.results(), QString("== 1A3 ==\nTAXI (11)\nCAT (5)\n== 000 ==\nTA (2)\n"));
        QCOMPARE(bar->status(), QString("Showing 3 of 6 words"));
        QCOMPARE(bar->patternField()->accessibleDescription(), QString("Showing 3 of 6 words"));
        QTest::keyClick(bar->patternField(), Qt::Key_1); // no pattern holds a digit
        QCOMPARE(bar->patternField()->text(), QString("?a*"));
        QCOMPARE(bar->status(), QString("A pattern holds letters, ? and * only"));
        bar->fewestField()->setValue(3);
        QCOMPARE(w.results(), QString("== 1A3 ==\nTAXI (11)\nCAT (5)\n== 000 ==\n"));
        QCOMPARE(bar->status(), QString("Showing 2 of 6 words"));

        // The fields as a whole: two letters holding an A, highest score first.
        bar->patternField()->clear();
        bar->fewestField()->setValue(2);
        bar->mostField()->setValue(2);
        QTest::keyClicks(bar->holdingField(), "A");
        QCOMPARE(w.results(), QString("== 1A3 ==\n== 000 ==\nTA (2)\nAT (2)\nAX (9)\n"));
        w.orderAction("Highest score first")->trigger();
        QCOMPARE(w.results(), QString("== 1A3 ==\n== 000 ==\nAX (9)\nTA (2)\nAT (2)\n"));
        QCOMPARE(bar->status(), QString("Showing 3 of 6 words"));
        w.clickResultLine(2); // AX (9), under 000
        QCOMPARE(ui(*w.form).rackBox->text(), QString("TIC"));

        // Escape shows the whole list again, in the order chosen.
        bar->holdingField()->setFocus();
        QTest::keyClick(bar->holdingField(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(w.results(), Score);
        QCOMPARE(QApplication::focusWidget(), box);
    }

    // The filters go with their player, as the list does.
    void filtersGoWithTheirPlayer() {
        Window w(m_listPath);
        w.search();
        ui(*w.form).resultBox->setFocus();
        QTest::keyClick(ui(*w.form).resultBox, Qt::Key_L, Qt::ControlModifier);
        QTest::keyClicks(w.filterBar()->patternField(), "t*");
        QCOMPARE(w.results(), QString("== 1A3 ==\nTAXI (11)\n== 000 ==\nTA (2)\n"));
        ui(*w.form).playerButtons[1]->click();
        QVERIFY(!w.filterBar()->isVisible());
        QCOMPARE(w.filterBar()->patternField()->text(), QString());
        QCOMPARE(w.results(), QString());
        w.search();
        QCOMPARE(w.results(), Found);
    }
};

QTEST_MAIN(TestResultBox)
#include "test_result_box.moc"
