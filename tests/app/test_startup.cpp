// The window right after start-up, its layout, the link line and the board reset.

#include "app/form1.h"
#include "fake_seams.h"
#include "form1_inspector.h"
#include "game/letters.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

#include <sys/stat.h>

using lexitile::TForm1;
using lexitile::TForm1Inspector;
using lexitile::testing::FakeSeams;
using lexitile::testing::smallWordList;

namespace {

// Only characters found in the pool get an entry. In the tests, at() therefore throws for a
// missing letter, while count() can ask whether a character is absent. Cells must not be empty,
// since their first character is read.
std::map<QChar, int> poolCounts(const TForm1& form) {
    std::map<QChar, int> counts;
    for (int col = 0; col < 10; ++col)
        for (int row = 0; row < 10; ++row)
            ++counts[ui(form).poolGrid->cell(col, row).at(0)];
    return counts;
}

// Joins the cells column by column into one string, so that two deals can be compared for order
// with a single test, where poolCounts would see no difference.
QString poolLayout(const TForm1& form) {
    QString layout;
    for (int col = 0; col < 10; ++col)
        for (int row = 0; row < 10; ++row)
            layout += ui(form).poolGrid->cell(col, row);
    return layout;
}

// Showing a window does not make it active at once, so this waits for it. Tests that depend on the
// work done at first activation, such as the choice of player 1, call it first.
void activate(TForm1& form) {
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// The permission bits of the file or folder at path; -1 when there is none.
int modeOf(const QString& path) {
    // The word struct is needed because the type and the function share the name stat.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits: a
    // folder's mode 040700 gives 0700.
    return static_cast<int>(status.st_mode & 07777);
}

} // namespace

// Each test makes its own FakeSeams before its form, so boxes, links and time are the fake's from
// the constructor on, and no test depends on the state another left.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void stateAfterStartUp() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        QVERIFY(!form.startupAborted());
        activate(form);

        QCOMPARE(form.windowTitle(), QStringLiteral("Lexitile Search V2.0"));
        QCOMPARE(ui(form).resultBox->toPlainText(), QString());
        // The id is one less than the number of players: id 1 goes with the two players checked
        // below.
        QCOMPARE(ui(form).playerCountItems->checkedId(), 1);
        QVERIFY(ui(form).playerButtons[0]->isEnabled());
        QVERIFY(ui(form).playerButtons[1]->isEnabled());
        QVERIFY(!ui(form).playerButtons[2]->isEnabled());
        QVERIFY(!ui(form).playerButtons[3]->isEnabled());
        QVERIFY(ui(form).playerButtons[0]->isChecked());
        QVERIFY(!ui(form).nextPlayerButton->isChecked());
        // Seven dots are an empty rack of a player in the game. Players 3 and 4, who are not in
        // it, have seven NULs instead, which is still a string of length 7 and not an empty one.
        QCOMPARE(ui(form).rackBox->text(), QStringLiteral("......."));
        QCOMPARE(TForm1Inspector::curPlayer(form), 0);
        QCOMPARE(TForm1Inspector::prevPlayer(form), -1);
        QCOMPARE(TForm1Inspector::nbrPlayers(form), 2);
        QCOMPARE(TForm1Inspector::tilesLeft(form), 100);
        QCOMPARE(TForm1Inspector::tileTotal(form), 100);
        QVERIFY(!TForm1Inspector::wordPlayed(form));
        QCOMPARE(TForm1Inspector::savedRack(form, 0), QStringLiteral("......."));
        QCOMPARE(TForm1Inspector::savedRack(form, 1), QStringLiteral("......."));
        QCOMPARE(TForm1Inspector::savedRack(form, 2), QString(7, QChar(0)));
        QCOMPARE(TForm1Inspector::savedRack(form, 3), QString(7, QChar(0)));
        QCOMPARE(ui(form).keyBox->toPlainText(), QStringLiteral("2F3\n0T7\n000"));
        QVERIFY(ui(form).waitBox->isHidden());
        QCOMPARE(ui(form).waitBar->value(), 10);
        // The clock shows a full turn without running.
        QVERIFY(ui(form).clockLabel->isVisible());
        QCOMPARE(ui(form).clockLabel->text(), QStringLiteral("3:00"));
        QVERIFY(!ui(form).clockTimer->isActive());
        QCOMPARE(TForm1Inspector::wordList(form).entryCount(), 4);
        QVERIFY(fake.boxes.isEmpty());

        const auto counts = poolCounts(form);
        QCOMPARE(counts.at(QLatin1Char(' ')), 2);
        // The table is indexed from 1 for A, since '@' comes just before 'A': A reads entry 1 and
        // Z entry 26. The blank is checked on its own above.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            QCOMPARE(counts.at(QLatin1Char(letter)), lexitile::TileCounts[letter - '@']);
    }

    void firstActivationRunsOnce() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        // Building the form is not enough; the flag is still down until the window becomes active.
        QVERIFY(!TForm1Inspector::activatedOnce(form));
        activate(form);
        QVERIFY(ui(form).playerButtons[0]->isChecked());

        // Another player is chosen, then another window takes the focus and gives it back:
        // player 1 is not selected again.
        ui(form).playerButtons[1]->setChecked(true);
        // Checking the button in code is enough to change the current player; no click is needed.
        QCOMPARE(TForm1Inspector::curPlayer(form), 1);
        // A second window has to take the focus for real, or the form would get no second
        // activation and the test would prove nothing. Hence the wait after each switch.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(ui(form).playerButtons[1]->isChecked());
        QCOMPARE(TForm1Inspector::curPlayer(form), 1);
    }

    void missingWordListIsReportedAndLeavesAnEmptyList() {
        FakeSeams fake;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Allwords.txt"));
        // The folder is new and empty, so the path names no file. The window must still open, with
        // a single error box that gives the path.
        TForm1 form(path);
        QVERIFY(!form.startupAborted());
        QCOMPARE(fake.boxes.size(), 1);
        QCOMPARE(fake.boxes.at(0).icon, lexitile::BoxIcon::Error);
        QVERIFY2(fake.boxes.at(0).text.contains(path), qPrintable(fake.boxes.at(0).text));
        QCOMPARE(TForm1Inspector::wordList(form).entryCount(), 0);

        // The game goes on: the pool is full and a search lists header lines only.
        QCOMPARE(TForm1Inspector::tilesLeft(form), 100);
        activate(form);
        TForm1Inspector::editRack(form, QStringLiteral("CAT"), -1);
        form.SearchBtnClick();
        // Each key in the key box gives its header line even when no word follows, so three keys
        // give three lines.
        QCOMPARE(ui(form).resultBox->toPlainText(),
                 QStringLiteral("== 2F3 ==\n== 0T7 ==\n== 000 ==\n"));
    }

    // An entry longer than any rack could form is left out, and the window says so in a
    // box, since a player who started it from a menu sees no standard error; the rest of
    // the list is searched as usual.
    void entriesLeftOutAreTold() {
        FakeSeams fake;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Allwords.txt"));
        QFile list(path);
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The long entry has 1048578 letters, one more than the limit named in the message. It
        // stands between two ordinary words, so the loader has to go on after skipping it.
        list.write("cat\n" + QByteArray(1048578, 'a') + "\ndog\n");
        // The file must be closed before the form is built, so that the buffered text is on disk
        // when the list is read.
        list.close();
        TForm1 form(path);
        QCOMPARE(fake.boxes.size(), 1);
        QCOMPARE(fake.boxes.at(0).icon, lexitile::BoxIcon::Warning);
        // The whole sentence is compared, with the singular "1 entry" and "is", and with the path
        // in its absolute form.
        QCOMPARE(fake.boxes.at(0).text,
                 QStringLiteral("1 entry of the word list \"") +
                     QFileInfo(path).absoluteFilePath() +
                     QStringLiteral("\" is longer than 1048577 characters, which no rack can "
                                    "form, and is left out."));
        activate(form);
        TForm1Inspector::editRack(form, QStringLiteral("CAT"), -1);
        form.SearchBtnClick();
        QCOMPARE(ui(form).resultBox->toPlainText(),
                 QStringLiteral("== 2F3 ==\n== 0T7 ==\n== 000 ==\nCAT (5)\n"));
    }

    // Here the path exists but cannot be read as a list. The outcome must be the same as for a
    // missing file: one error box and no entries.
    void folderInPlaceOfTheWordList() {
        FakeSeams fake;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Allwords.txt")));
        TForm1 form(dir.filePath(QStringLiteral("Allwords.txt")));
        QCOMPARE(fake.boxes.size(), 1);
        QCOMPARE(fake.boxes.at(0).icon, lexitile::BoxIcon::Error);
        QCOMPARE(TForm1Inspector::wordList(form).entryCount(), 0);
    }

    // Under the usual umask of a shared machine, the cache folders the window makes for the
    // index it keeps, and the file, are the user's alone.
    void keptIndexIsTheUsersAlone() {
        // A list large enough to be kept: every four letters of a to p.
        QTemporaryDir dir;
        QByteArray words;
        // Counts through 16 * 16 * 16 * 16 = 65536 words, which come out in alphabetical order and
        // with no duplicates.
        for (int i = 0; i < 16 * 16 * 16 * 16; ++i) {
            // Takes the four hexadecimal digits of i from the highest down and turns each into a
            // letter: 0x0123 gives 0, 1, 2, 3 and so "abcd". The shift binds tighter than the &.
            for (int shift = 12; shift >= 0; shift -= 4)
                words += char('a' + (i >> shift & 15));
            words += '\n';
        }
        const QString list = dir.filePath(QStringLiteral("words.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(words), words.size());
        file.close();
        // The cache variable and the umask belong to the whole process, so both are saved here and
        // put back before the checks, for the sake of the tests that follow.
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        // Not even the "home" folder exists yet, so the window has to make three levels of
        // folders, and the mode of each is checked.
        const QString cache = dir.filePath(QStringLiteral("home/.cache"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        // With this mask a folder made with default rights would get 0755 and a file 0644. The
        // 0700 and 0600 below can therefore only come from rights asked for explicitly.
        const mode_t savedMask = ::umask(022);
        {
            // The block ends the form's life before the umask is put back; otherwise the index
            // might still be being written under the other mask.
            FakeSeams fake;
            TForm1 form(list);
            QCOMPARE(TForm1Inspector::wordList(form).entryCount(), 16 * 16 * 16 * 16);
        } // the window waits for the index to be kept as it closes
        ::umask(savedMask);
        qputenv("XDG_CACHE_HOME", savedCache);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("home"))), 0700);
        QCOMPARE(modeOf(cache), 0700);
        QCOMPARE(modeOf(cache + QStringLiteral("/lexitile")), 0700);
        // Exactly one index must be there. QCOMPARE leaves the test when the size is wrong, so
        // kept[0] below is not reached with an empty list.
        const QStringList kept =
            QDir(cache + QStringLiteral("/lexitile")).entryList({QStringLiteral("*.index")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(modeOf(cache + QStringLiteral("/lexitile/") + kept[0]), 0600);
    }

    void resetDealsAFreshFullPool() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        activate(form);
        const QString before = poolLayout(form);
        // Leaves traces that the reset has to remove: a result, a pool cell that is no longer a
        // tile, and player 2 as the current player.
        ui(form).resultBox->setPlainText(QStringLiteral("CAT (5)"));
        ui(form).poolGrid->setCell(0, 0, QStringLiteral("0"));
        ui(form).playerButtons[1]->setChecked(true);

        // The handler is called directly, so no button click comes into it.
        form.ResetBtnClick();
        QCOMPARE(ui(form).resultBox->toPlainText(), QString());
        QCOMPARE(TForm1Inspector::tilesLeft(form), 100);
        QCOMPARE(TForm1Inspector::curPlayer(form), 0);
        QCOMPARE(TForm1Inspector::prevPlayer(form), -1);
        // Player 1's button is checked with the rack that is now player 1's; the clock is
        // left alone.
        QVERIFY(ui(form).playerButtons[0]->isChecked());
        QVERIFY(!ui(form).playerButtons[1]->isChecked());
        QCOMPARE(ui(form).rackBox->text(), QStringLiteral("......."));
        for (int col = 0; col < 7; ++col)
            QCOMPARE(ui(form).rackGrid->cell(col, 0), QStringLiteral("."));
        const auto counts = poolCounts(form);
        // Uses count(), since at() would throw for a character that is rightly absent.
        QCOMPARE(counts.count(QLatin1Char('0')), std::size_t{0});
        QCOMPARE(counts.at(QLatin1Char('E')), 12);
        QCOMPARE(counts.at(QLatin1Char(' ')), 2);
        // The counts above would also hold for a pool dealt in the same order again; only the
        // layout shows that it was shuffled anew.
        QVERIFY(poolLayout(form) != before);
        // The saved racks of players beyond the two in play are untouched.
        QCOMPARE(TForm1Inspector::savedRack(form, 2), QString(7, QChar(0)));
    }

    void shuffleIsNotBiasedTowardsTheTableOrder() {
        // Over many deals, each cell holds a blank about 2 times in 100.
        FakeSeams fake;
        // The form is never shown, as the reset fills the cells without that, and 2000 deals run
        // faster unpainted.
        TForm1 form(smallWordList());
        // A cell is blank with chance 2 / 100, so 2000 deals give 40 for one cell and 400 for the
        // ten cells of a column.
        constexpr int deals = 2000;
        int blanksInFirstCell = 0;
        int blanksInFirstColumn = 0;
        for (int deal = 0; deal < deals; ++deal) {
            form.ResetBtnClick();
            // The comparison is a bool and adds 1 when the cell holds a blank.
            blanksInFirstCell += ui(form).poolGrid->cell(0, 0) == QStringLiteral(" ");
            for (int row = 0; row < 10; ++row)
                blanksInFirstColumn += ui(form).poolGrid->cell(0, row) == QStringLiteral(" ");
        }
        // Expected 40 and 400; the bounds are many standard deviations wide.
        QVERIFY2(blanksInFirstCell > 10 && blanksInFirstCell < 80,
                 qPrintable(QString::number(blanksInFirstCell)));
        // The standard deviation is about 6 for the cell and 19 for the column, so even the
        // nearest bounds, 30 and 100 away, are some five deviations off. A shuffle that favours
        // the table order would move the counts much further.
        QVERIFY2(blanksInFirstColumn > 300 && blanksInFirstColumn < 500,
                 qPrintable(QString::number(blanksInFirstColumn)));
    }

    void helpTextsAreExact() {
        // The texts as written, byte for byte, trailing spaces included.
        const auto fixture = [](const QString& name) {
            // Opened without the Text flag, so that line ends are not converted on reading. A
            // missing file ends the program through qFatal, because QVERIFY returns no value and
            // so cannot stand in a lambda that returns a string.
            QFile file(lexitile::testing::testDataFile(QStringLiteral("help_texts/") + name));
            if (!file.open(QIODevice::ReadOnly))
                qFatal("missing help text fixture");
            return QString::fromUtf8(file.readAll());
        };
        FakeSeams fake;
        TForm1 form(smallWordList());
        QCOMPARE(ui(form).generalHelp->toPlainText(), fixture("general.txt"));
        QCOMPARE(ui(form).playerHelp->toPlainText(), fixture("player.txt"));
        QCOMPARE(ui(form).keyHelp->toPlainText(), fixture("search_key.txt"));
        QCOMPARE(ui(form).resultsHelp->toPlainText(), fixture("results.txt"));
    }

    // A dark desktop theme lightens text and darkens backgrounds; what the design fixes
    // holds all the same, and every fixed background has dark text on it.
    void coloursHoldUnderADarkPalette() {
        // The palette belongs to the whole application, so it is kept here and put back at the end
        // for the other tests.
        const QPalette original = QApplication::palette();
        QPalette dark;
        // Sets both halves of each pair, dark backgrounds and light texts. A control that fixed
        // only its background would then show light text on a light colour.
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            dark.setColor(role, QColor(40, 40, 48));
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, QColor(235, 235, 235));
        // Must come before the form is built, so that its controls start out from the dark palette
        // as they would on such a desktop.
        QApplication::setPalette(dark);
        {
            FakeSeams fake;
            TForm1 form(smallWordList());
            // One row for each control, with the palette roles it paints with: Base and Text for
            // the text boxes, Window and WindowText for panels, labels and buttons.
            struct Expected {
                QWidget* control;
                QPalette::ColorRole backgroundRole;
                QColor background;
                QPalette::ColorRole textRole;
                QColor text;
            };
            const Expected expected[] = {
                {ui(form).generalHelp, QPalette::Base, QColor(245, 252, 188), QPalette::Text,
                 Qt::black},
                {ui(form).playerHelp, QPalette::Base, QColor(199, 244, 250), QPalette::Text,
                 Qt::black},
                {ui(form).keyHelp, QPalette::Base, QColor(199, 244, 250), QPalette::Text,
                 Qt::black},
                {ui(form).resultsHelp, QPalette::Base, QColor(199, 244, 250), QPalette::Text,
                 Qt::black},
                {ui(form).panel, QPalette::Window, QColor(197, 157, 67), QPalette::WindowText,
                 Qt::black},
                {ui(form).playerControls, QPalette::Window, QColor(197, 157, 67),
                 QPalette::WindowText, Qt::black},
                {ui(form).clockLabel, QPalette::Window, QColor(197, 157, 67), QPalette::WindowText,
                 Qt::black},
                {ui(form).playerButtons[0], QPalette::Window, QColor(197, 157, 67),
                 QPalette::WindowText, Qt::black},
                {ui(form).linkLine, QPalette::Window, QColor(240, 240, 240), QPalette::WindowText,
                 QColor(0, 0, 255)},
            };
            for (const Expected& e : expected) {
                // This is the palette in force for the control, with whatever it inherits from its
                // parents, so a colour set on the panel counts for the buttons on it.
                const QPalette palette = e.control->palette();
                QCOMPARE(palette.color(e.backgroundRole), e.background);
                QCOMPARE(palette.color(e.textRole), e.text);
            }
            // A label does not fill its background by itself. Without this flag the palette colour
            // could be right and still not be seen.
            QVERIFY(ui(form).linkLine->autoFillBackground());
            QCOMPARE(ui(form).rackGrid->color(), QColor(255, 255, 255));
            QCOMPARE(ui(form).poolGrid->color(), QColor(255, 255, 255));

            // And as painted: the key help's text is dark on its pale blue.
            const QImage help =
                ui(form).keyHelp->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Counts pixels with a grey value below 80. The pale blue comes to about 229 and black
            // to 0, so only text and other dark marks count, while the theme's light text would
            // not.
            int darkPixels = 0;
            for (int y = 0; y < help.height(); ++y)
                for (int x = 0; x < help.width(); ++x)
                    darkPixels += qGray(help.pixel(x, y)) < 80 ? 1 : 0;
            QVERIFY2(darkPixels > 500, qPrintable(QString::number(darkPixels)));
            // A pixel near the bottom right corner, inside the frame, must be the pale blue. The
            // dark theme's own background has a grey value of about 41, so the count above would
            // also pass on an unfixed background; this line rules that out.
            QCOMPARE(help.pixelColor(help.width() - 6, help.height() - 6), QColor(199, 244, 250));
        }
        QApplication::setPalette(original);
    }

    void onlyTheGeneralHelpStretches() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        activate(form);
        // The positions are taken after activation and before the resize, so the differences below
        // come from the resize alone.
        const QRect memo1 = ui(form).generalHelp->geometry();
        const QRect pool = ui(form).poolGrid->geometry();
        const QRect results = ui(form).resultBox->geometry();
        const QRect players = ui(form).playerControls->geometry();
        form.resize(form.width() + 200, form.height() + 100);
        // The new size may reach the controls only after some events have been handled, so this
        // line keeps trying; the ones after it can then compare directly. The help takes up the
        // whole 200 by 100 and keeps its top left corner.
        QTRY_COMPARE(ui(form).generalHelp->width(), memo1.width() + 200);
        QCOMPARE(ui(form).generalHelp->height(), memo1.height() + 100);
        QCOMPARE(ui(form).generalHelp->geometry().topLeft(), memo1.topLeft());
        QCOMPARE(ui(form).poolGrid->geometry(), pool);
        QCOMPARE(ui(form).resultBox->geometry(), results);
        QCOMPARE(ui(form).playerControls->geometry(), players);
        // The link line spans the window, so it has to grow with it as well, though only in width.
        QCOMPARE(ui(form).linkLine->width(), form.centralWidget()->width());
    }

    void designIsScaledToTheScreen() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        activate(form);
        // The design's x, y, width and height are scaled one by one, so each is rounded on its
        // own. A size worked out from two scaled edges could differ by a pixel.
        QCOMPARE(ui(form).resultBox->geometry(),
                 QRect(form.scaled(976), form.scaled(104), form.scaled(153), form.scaled(345)));
        QCOMPARE(ui(form).poolGrid->pos(), QPoint(form.scaled(640), form.scaled(464)));
        // The design size is that of the central widget, not of the whole window.
        QCOMPARE(form.centralWidget()->size(), QSize(form.scaled(1148), form.scaled(756)));
    }

    void linkLineOpensTheGuideAndChangesNothing() {
        FakeSeams fake;
        TForm1 form(smallWordList());
        activate(form);
        // Gives the rack something to lose, so that a click which also reset or cleared the game
        // would show.
        TForm1Inspector::editRack(form, QStringLiteral("CAT"), -1);
        QTest::mouseClick(ui(form).linkLine, Qt::LeftButton);
        // The fake records the address in place of opening it, so one click must leave exactly one
        // entry.
        QCOMPARE(fake.openedUrls.size(), 1);
        QCOMPARE(fake.openedUrls.at(0), TForm1::linkUrl());
        QCOMPARE(ui(form).rackBox->text(), QStringLiteral("CAT"));
        QCOMPARE(ui(form).linkLine->text(), TForm1::linkCaption());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
