// The search as the player drives it: keys typed and pasted into the key box, the
// "Search for words" button and clicks on the result lines.

#include "test_players_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using lexitile::TForm1;
using lexitile::TForm1Inspector;

namespace {

// Drives a started window through its rack, key box, search button and result list, then reads
// back the list, the rack, the messages caught by the fake and the played flag. Each case builds
// its own window, so nothing carries over from one case to the next. A search fills the list and
// clears the flag; playing a line takes tiles off the rack and sets the flag, and further plays
// are refused until the next search. A case therefore has to search before it clicks a word.
struct Window : lexitile::testing::StartedWindow {
    // Sets the keys as a whole, without key presses, so they reach the search exactly as the case
    // writes them, stray spaces and empty lines included.
    void search(const QString& rack, const QString& keys) {
        TForm1Inspector::editRack(form, rack, -1);
        ui(form).keyBox->setPlainText(keys);
        QTest::mouseClick(ui(form).searchButton, Qt::LeftButton);
    }

    // Clicks the result box on the given line, as the player would.
    void clickResultLine(int line) {
        // The line must exist and be scrolled into view, because cursorRect gives viewport
        // coordinates for the current scroll position and nothing here scrolls. The cursor stands
        // at the start of the line, so the 4 pixels move the click off the edge and onto the text.
        auto* results = ui(form).resultBox;
        QTextCursor cursor(results->document()->findBlockByNumber(line));
        const QRect at = results->cursorRect(cursor);
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, at.center() + QPoint(4, 0));
    }

    QString results() const { return ui(form).resultBox->toPlainText(); }
};

} // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT

private slots:
    void typedKeysBecomeCapitalsPastedOnesDoNot() {
        Window w;
        ui(w.form).keyBox->clear();
        ui(w.form).keyBox->setFocus();
        QTest::keyClicks(ui(w.form).keyBox, QStringLiteral("1a1"));
        QCOMPARE(ui(w.form).keyBox->toPlainText(), QStringLiteral("1A1"));
        ui(w.form).keyBox->insertPlainText(QStringLiteral("\n2f3")); // as a paste lands
        TForm1Inspector::editRack(w.form, QStringLiteral("CAT"), -1);
        QTest::mouseClick(ui(w.form).searchButton, Qt::LeftButton);
        // The pasted key is refused in its small letters, which shows that the search does not
        // raise them either. The bad key does not stop the good one: 1A1 is still listed below.
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral("Invalid \"Available Targets\" key: 2f3")});
        QCOMPARE(w.results(), QStringLiteral("== 1A1 ==\nCAT (5)\n"));
    }

    void searchListsEachKeyAndShowsTheTop() {
        Window w;
        w.search(QStringLiteral("CAT"), QStringLiteral("  000 \n\n1A1\n2F"));
        // Spaces around a key and empty lines are ignored. CAT would fit 1A1 too, but it is
        // already listed under 000, so the later key keeps its heading with no words below it.
        QCOMPARE(w.results(),
                 QStringLiteral("== 000 ==\nCAT (5)\nACT (5)\nAT (2)\nTA (2)\n== 1A1 ==\n"));
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral("Invalid \"Available Targets\" key: 2F")});
        QCOMPARE(ui(w.form).resultBox->textCursor().position(), 0);
        QVERIFY(!ui(w.form).resultBox->textCursor().hasSelection());
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));
    }

    void searchWithoutAPlayerChangesNothing() {
        // Before the first activation no rack is shown: the player is told to pick one.
        lexitile::testing::FakeSeams fake;
        // The fake is declared before the form, so it is in place while the form is built and is
        // destroyed after it.
        TForm1 form(lexitile::testing::smallWordList());
        form.SearchBtnClick();
        QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Select a player first")});
        QVERIFY(ui(form).resultBox->toPlainText().isEmpty());
    }

    void searchDuringTheHandOverChangesNothing() {
        // During a hand-over the press is refused without a word: the result box and the
        // played flag stay as they were.
        Window w;
        // A word is played first so that the flag is set. A search that went through would clear
        // it, which the last check would catch.
        w.search(QStringLiteral("CAT"), QStringLiteral("000"));
        w.clickResultLine(1);
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
        bool pressed = false;
        int playerDuringPress = 0;
        QString resultsAfterPress;
        // The hook runs in the middle of the hand-over and may be called more than once. Setting
        // pressed before anything else makes only the first call act, even if the press itself led
        // to another wait.
        w.fake.onWait = [&] {
            if (pressed)
                return;
            pressed = true;
            playerDuringPress = TForm1Inspector::curPlayer(w.form);
            // This text serves as a marker: a search that was not refused would replace it. The
            // result is copied inside the hook, before the rest of the hand-over can touch the
            // box.
            ui(w.form).resultBox->setPlainText(QStringLiteral("CAT (5)"));
            w.form.SearchBtnClick();
            resultsAfterPress = w.results();
        };
        ui(w.form).nextPlayerButton->setChecked(true);
        QVERIFY(pressed);
        QCOMPARE(playerDuringPress, -1);
        QVERIFY(w.fake.messageTexts().isEmpty());
        QCOMPARE(resultsAfterPress, QStringLiteral("CAT (5)"));
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
    }

    void clickingAWordPlaysItOnce() {
        Window w;
        // The space in the rack is a blank tile. It stands in for the A of CAT, so playing the
        // word uses C, T and the blank and leaves only E.
        w.search(QStringLiteral("CT E"), QStringLiteral("000"));
        QCOMPARE(w.results().split(QLatin1Char('\n')).first(), QStringLiteral("== 000 =="));
        const QStringList lines = w.results().split(QLatin1Char('\n'));
        const int catLine = int(lines.indexOf(QStringLiteral("CAT (5)")));
        QVERIFY(catLine > 0);

        w.clickResultLine(0); // the header line: nothing happens
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("CT E"));
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));

        w.clickResultLine(catLine);
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("E"));
        QCOMPARE(ui(w.form).rackGrid->cell(0, 0), QStringLiteral("E"));
        QCOMPARE(ui(w.form).rackGrid->cell(1, 0), QStringLiteral("0"));
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
        QVERIFY(w.fake.boxes.isEmpty());

        w.clickResultLine(catLine);
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral(
                     "Word has already been selected and tiles removed from your set!")});
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("E"));

        // A new search allows one more play.
        w.search(QStringLiteral("CTXE"), QStringLiteral("1A1"));
        // The A comes from the key, not the rack, so only C and T are taken and XE is left.
        QCOMPARE(w.results(), QStringLiteral("== 1A1 ==\nCAT (5)\n"));
        w.clickResultLine(1);
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("XE"));
    }

    void doubleClickOnAWordPlaysItOnceAndSaysNothing() {
        Window w;
        w.search(QStringLiteral("CATXE"), QStringLiteral("000"));
        const QStringList lines = w.results().split(QLatin1Char('\n'));
        const int catLine = int(lines.indexOf(QStringLiteral("CAT (5)")));
        QVERIFY(catLine > 0);
        QTextCursor cursor(ui(w.form).resultBox->document()->findBlockByNumber(catLine));
        // The point is in the viewport's coordinates and is mapped to the form's below, because
        // the events go to the window as a whole.
        const QPoint at = ui(w.form).resultBox->cursorRect(cursor).center() + QPoint(4, 0);
        // Through the window, as the platform sends it: press, release, press, double-click,
        // release.
        QTest::mouseDClick(w.form.windowHandle(), Qt::LeftButton, {},
                           ui(w.form).resultBox->viewport()->mapTo(&w.form, at));
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("XE"));
        QVERIFY(w.fake.boxes.isEmpty());
        // A click of its own afterwards is a second play, and is refused aloud.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        w.clickResultLine(catLine + 1);
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral(
                     "Word has already been selected and tiles removed from your set!")});
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("XE"));
    }

    void aWordWithoutBlankToCoverItStillCountsAsPlayed() {
        Window w;
        w.search(QStringLiteral("CAT"), QStringLiteral("000"));
        TForm1Inspector::editRack(w.form, QStringLiteral("C"),
                                  -1); // the rack changed after the search
        w.clickResultLine(1);          // CAT (5)
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral("Error: Letter in word w/o blank to cover it")});
        // The C is taken before the missing A and T are noticed, so the rack ends up empty. Two
        // letters lack a blank, yet only one message is shown.
        QCOMPARE(ui(w.form).rackBox->text(), QString());
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
    }

    void clickBelowTheLastLinePlaysNothing() {
        Window w;
        w.search(QStringLiteral("CAT"), QStringLiteral("000"));
        QCOMPARE(w.results(), QStringLiteral("== 000 ==\nCAT (5)\nACT (5)\nAT (2)\nTA (2)\n"));
        auto* viewport = ui(w.form).resultBox->viewport();
        // A text box maps a point below its text to the nearest line, here TA (2), so the click
        // handler has to tell empty space from a real line. The case relies on the box being
        // taller than these five lines.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 6));
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("CAT"));
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));
        QVERIFY(w.fake.boxes.isEmpty());
    }

    void returnPlaysTheWordOnTheCaretLine() {
        Window w;
        w.search(QStringLiteral("CTXE"), QStringLiteral("1A1"));
        const QString listed = w.results();
        ui(w.form).resultBox->setFocus();
        // Return and Shift+Return on the header line: no line break, nothing played.
        QTest::keyClick(ui(w.form).resultBox, Qt::Key_Return);
        QTest::keyClick(ui(w.form).resultBox, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(ui(w.form).resultBox, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(w.results(), listed);
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("CTXE"));
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));

        QTest::keyClick(ui(w.form).resultBox, Qt::Key_Down); // onto "CAT (5)"
        QTest::keyClick(ui(w.form).resultBox, Qt::Key_Return);
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("XE"));
        QCOMPARE(ui(w.form).rackGrid->cell(0, 0), QStringLiteral("X"));
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
        QCOMPARE(w.results(), listed);
    }

    void clicksOnStartUpTextAndEmptyLinesDoNothing() {
        Window w;
        // The two closing line breaks make four lines, numbered 0 to 3, the last two of them
        // empty.
        ui(w.form).resultBox->setPlainText(QStringLiteral("Search results \ndisplay here.\n\n"));
        for (int line : {0, 1, 2, 3})
            w.clickResultLine(line);
        w.form.ResetBtnClick();
        w.clickResultLine(0);
        QVERIFY(w.fake.boxes.isEmpty());
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));
        QCOMPARE(ui(w.form).rackBox->text(), QStringLiteral("......."));
    }
};

QTEST_MAIN(TestSearchWindow)
#include "test_search_window.moc"
