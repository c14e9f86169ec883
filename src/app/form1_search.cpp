// The key box, "Search for words" and playing a found word.

#include "app/form1.h"

#include "app/result_order_menu.h"
#include "app/seams.h"
#include "search/play_word.h"
#include "search/search_engine.h"
#include "search/search_key.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace lexitile {
namespace {

// Puts the caret before the first character with nothing selected, and shows the first line.
void moveCaretToStart(QPlainTextEdit* memo) {
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(0);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
}

// The line holding the caret, or the line where the selection starts.
int caretLine(const QPlainTextEdit* memo) {
    const int start = memo->textCursor().selectionStart();
    return memo->document()->findBlock(start).blockNumber();
}

QStringList memoLines(const QPlainTextEdit* memo) {
    return memo->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

QChar TForm1::Memo3KeyPress(QChar key) {
    return UpperCaseTypedKeyChar(key);
}

void TForm1::SearchBtnClick() {
    if (CurPlayer < 0) {
        seams().showMessage(this, QStringLiteral("Select a player first"), BoxIcon::None);
        moveCaretToStart(Memo2);
        return;
    }
    FoundWords.clear();
    WordPlayed = false;

    const MessageSink showMessage = [this](const QString& text) {
        seams().showMessage(this, text, BoxIcon::None);
    };
    QStringList found;
    QStringList perKey; // how many words each key found: what a screen reader is told
    int total = 0;
    for (const QString& line : memoLines(Memo3)) {
        KeyLine parsed;
        if (!ParseKeyLine(line, parsed, showMessage))
            continue;
        found.append(HeaderLine(parsed.key));
        const qsizetype before = found.size();
        FindWordsForKey(parsed.key, parsed.leftLimit, parsed.rightLimit, parsed.boardLetter, found);
        const auto words = int(found.size() - before);
        total += words;
        perKey.append(QStringLiteral("%1 for %2").arg(words).arg(parsed.key));
    }
    // In the player's order, at the top.
    m_resultOrder->showFound(found);
    // The player reads the list from its first line on.
    Memo2->setFocus(Qt::OtherFocusReason);
    announce(
        QStringLiteral("Found %1 %2").arg(total).arg(total == 1 ? "word" : "words") +
        (perKey.isEmpty() ? QString() : QStringLiteral(": ") + perKey.join(QStringLiteral(", "))));
}

void TForm1::FindWordsForKey(const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                             QStringList& out) {
    lexitile::FindWordsForKey(WordList, FoundWords, MyLetters->text(), key, leftLimit, rightLimit,
                              boardLetter, out);
}

void TForm1::Memo2Click() {
    if (WordPlayed) {
        seams().showMessage(
            this, QStringLiteral("Word has already been selected and tiles removed from your set!"),
            BoxIcon::None);
        return;
    }
    const PlayResult play = PlayWordFromLine(memoLines(Memo2), caretLine(Memo2), MyLetters->text());
    if (play.kind == PlayResult::Kind::Nothing)
        return;
    if (play.kind == PlayResult::Kind::MissingBlank) {
        seams().showMessage(this, QStringLiteral("Error: Letter in word w/o blank to cover it"),
                            BoxIcon::None);
    }
    MyLetters->setFocus();
    MyLetters->setText(play.rack);
    ShowRack(play.rack);
    MyLetters->setCursorPosition(0);
    MyLetters->deselect();
    WordPlayed = true;
    announceRack(QStringLiteral("Tiles taken off"));
}

} // namespace lexitile
