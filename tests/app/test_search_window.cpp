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

// Plays searches and result-line clicks against a started window and checks the result text, the
// rack, the played flag and the boxes shown. Window adds the player's steps to StartedWindow,
// whose form and fake the cases read directly. The usual path is that search() fills the rack and
// keys and presses the button, a click or Return plays the word on its line, the tiles leave the
// rack, and the played flag then refuses a second play until the next search.
struct Window : lexitile::testing::StartedWindow {
    void search(const QString& rack, const QString& keys) {
        form.MyLetters->setText(rack);
        form.Memo3->setPlainText(keys);
        QTest::mouseClick(form.SearchBtn, Qt::LeftButton);
    }

    // Clicks the result box on the given line, as the player would.
    void clickResultLine(int line) {
        auto* results = form.Memo2;
        QTextCursor cursor(results->document()->findBlockByNumber(line));
        const QRect at = results->cursorRect(cursor);
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, at.center() + QPoint(4, 0));
    }

    QString results() const { return form.Memo2->toPlainText(); }
};

} // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT

private slots:
    // Capitals are made from key presses, not from changes to the text, so pasted lower case stays
    // and 2f3 is reported as invalid. The valid key is still searched.
    void typedKeysBecomeCapitalsPastedOnesDoNot() {
        Window w;
        w.form.Memo3->clear();
        w.form.Memo3->setFocus();
        QTest::keyClicks(w.form.Memo3, QStringLiteral("1a1"));
        QCOMPARE(w.form.Memo3->toPlainText(), QStringLiteral("1A1"));
        w.form.Memo3->insertPlainText(QStringLiteral("\n2f3")); // as a paste lands
        w.form.MyLetters->setText(QStringLiteral("CAT"));
        QTest::mouseClick(w.form.SearchBtn, Qt::LeftButton);
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral("Invalid \"Available Targets\" key: 2f3")});
        QCOMPARE(w.results(), QStringLiteral("== 1A1 ==\nCAT (5)\n"));
    }

    // Spaces around 000 are dropped, the blank line is skipped in silence, and 2F gets a message
    // but no header. 1A1 keeps its header without words because CAT, which this rack can make for
    // it, was already listed under 000.
    void searchListsEachKeyAndShowsTheTop() {
        Window w;
        w.search(QStringLiteral("CAT"), QStringLiteral("  000 \n\n1A1\n2F"));
        QCOMPARE(w.results(),
                 QStringLiteral("== 000 ==\nCAT (5)\nACT (5)\nAT (2)\nTA (2)\n== 1A1 ==\n"));
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral("Invalid \"Available Targets\" key: 2F")});
        QCOMPARE(w.form.Memo2->textCursor().position(), 0);
        QVERIFY(!w.form.Memo2->textCursor().hasSelection());
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));
    }

    void searchWithoutAPlayerChangesNothing() {
        // During a hand-over no player is selected: a press then is refused and leaves the
        // result box and the played flag as they were.
        Window w;
        w.form.MyLetters->setText(QStringLiteral("CAT"));
        bool pressed = false;
        int playerDuringPress = 0;
        QString resultsAfterPress;
        // The hand-over calls this hook while it waits, at a moment when no player is selected.
        // The pressed flag limits the work to the first wait, so a further wait returns at once.
        w.fake.onWait = [&] {
            if (pressed)
                return;
            pressed = true;
            playerDuringPress = TForm1Inspector::curPlayer(w.form);
            // Sets marks that a search would overwrite, so that a refused press can be told from
            // one that ran.
            w.form.Memo2->setPlainText(QStringLiteral("CAT (5)"));
            TForm1Inspector::setWordPlayed(w.form, true);
            w.form.SearchBtnClick();
            resultsAfterPress = w.results();
        };
        w.form.RadioButton5->setChecked(true);
        QVERIFY(pressed);
        QCOMPARE(playerDuringPress, -1);
        QCOMPARE(w.fake.messageTexts(), QStringList{QStringLiteral("Select a player first")});
        QCOMPARE(resultsAfterPress, QStringLiteral("CAT (5)"));
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
    }

    void clickingAWordPlaysItOnce() {
        Window w;
        // The space in the rack is a blank tile. CAT takes C and T, and the blank for its A, which
        // leaves E.
        w.search(QStringLiteral("CT E"), QStringLiteral("000"));
        QCOMPARE(w.results().split(QLatin1Char('\n')).first(), QStringLiteral("== 000 =="));
        const QStringList lines = w.results().split(QLatin1Char('\n'));
        const int catLine = int(lines.indexOf(QStringLiteral("CAT (5)")));
        QVERIFY(catLine > 0);

        w.clickResultLine(0); // the header line: nothing happens
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("CT E"));
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));

        w.clickResultLine(catLine);
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("E"));
        QCOMPARE(w.form.MyGrid->cell(0, 0), QStringLiteral("E"));
        // "0" marks a rack slot whose tile is gone; the letters that are left move to the front.
        QCOMPARE(w.form.MyGrid->cell(1, 0), QStringLiteral("0"));
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
        QVERIFY(w.fake.boxes.isEmpty());

        w.clickResultLine(catLine);
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral(
                     "Word has already been selected and tiles removed from your set!")});
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("E"));

        // A new search allows one more play.
        w.search(QStringLiteral("CTXE"), QStringLiteral("1A1"));
        // The key supplies the A, so CAT costs the rack C and T only, and CTXE becomes XE.
        QCOMPARE(w.results(), QStringLiteral("== 1A1 ==\nCAT (5)\n"));
        w.clickResultLine(1);
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("XE"));
    }

    void doubleClickOnAWordPlaysItOnceAndSaysNothing() {
        Window w;
        w.search(QStringLiteral("CATXE"), QStringLiteral("000"));
        const QStringList lines = w.results().split(QLatin1Char('\n'));
        const int catLine = int(lines.indexOf(QStringLiteral("CAT (5)")));
        QVERIFY(catLine > 0);
        QTextCursor cursor(w.form.Memo2->document()->findBlockByNumber(catLine));
        const QPoint at = w.form.Memo2->cursorRect(cursor).center() + QPoint(4, 0);
        // Through the window, as the platform sends it: press, release, press, double-click,
        // release.
        QTest::mouseDClick(w.form.windowHandle(), Qt::LeftButton, {},
                           w.form.Memo2->viewport()->mapTo(&w.form, at));
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("XE"));
        // Had the second press of the pair counted as a play of its own, a refusal box would be
        // here.
        QVERIFY(w.fake.boxes.isEmpty());
        // A click of its own afterwards is a second play, and is refused aloud.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // By now the double-click interval has passed, so this press is not taken as part of the
        // pair.
        w.clickResultLine(catLine + 1);
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral(
                     "Word has already been selected and tiles removed from your set!")});
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("XE"));
    }

    void aWordWithoutBlankToCoverItStillCountsAsPlayed() {
        Window w;
        w.search(QStringLiteral("CAT"), QStringLiteral("000"));
        w.form.MyLetters->setText(QStringLiteral("C")); // the rack changed after the search
        w.clickResultLine(1);                           // CAT (5)
        QCOMPARE(w.fake.messageTexts(),
                 QStringList{QStringLiteral("Error: Letter in word w/o blank to cover it")});
        // C was on the rack and is used up, although A and T find neither a tile nor a blank. The
        // two missing letters give one message, not two.
        QCOMPARE(w.form.MyLetters->text(), QString());
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
    }

    void clickBelowTheLastLinePlaysNothing() {
        Window w;
        w.search(QStringLiteral("CAT"), QStringLiteral("000"));
        QCOMPARE(w.results(), QStringLiteral("== 000 ==\nCAT (5)\nACT (5)\nAT (2)\nTA (2)\n"));
        auto* viewport = w.form.Memo2->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 6));
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("CAT"));
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));
        QVERIFY(w.fake.boxes.isEmpty());
    }

    void returnPlaysTheWordOnTheCaretLine() {
        Window w;
        w.search(QStringLiteral("CTXE"), QStringLiteral("1A1"));
        const QString listed = w.results();
        w.form.Memo2->setFocus();
        // Return and Shift+Return on the header line: no line break, nothing played.
        QTest::keyClick(w.form.Memo2, Qt::Key_Return);
        QTest::keyClick(w.form.Memo2, Qt::Key_Return, Qt::ShiftModifier);
        // The keypad key arrives as Key_Enter, not Key_Return, so it is a case of its own.
        QTest::keyClick(w.form.Memo2, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(w.results(), listed);
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("CTXE"));
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));

        QTest::keyClick(w.form.Memo2, Qt::Key_Down); // onto "CAT (5)"
        QTest::keyClick(w.form.Memo2, Qt::Key_Return);
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("XE"));
        QCOMPARE(w.form.MyGrid->cell(0, 0), QStringLiteral("X"));
        QVERIFY(TForm1Inspector::wordPlayed(w.form));
        QCOMPARE(w.results(), listed);
    }

    void clicksOnStartUpTextAndEmptyLinesDoNothing() {
        Window w;
        w.form.Memo2->setPlainText(QStringLiteral("Search results \ndisplay here.\n\n"));
        for (int line : {0, 1, 2, 3})
            w.clickResultLine(line);
        w.form.ResetBtnClick();
        w.clickResultLine(0);
        QVERIFY(w.fake.boxes.isEmpty());
        QVERIFY(!TForm1Inspector::wordPlayed(w.form));
        QCOMPARE(w.form.MyLetters->text(), QStringLiteral("......."));
    }
};

QTEST_MAIN(TestSearchWindow)
#include "test_search_window.moc"
