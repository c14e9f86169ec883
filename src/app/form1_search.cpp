// The key box, "Search for words" and playing a found word.

#include "app/controls.h"
#include "app/form1.h"
#include "app/result_order_menu.h"
#include "app/seams.h"
#include "search/play_word.h"
#include "search/result_order.h"
#include "search/search_engine.h"
#include "search/search_key.h"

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

// What a screen reader is told of a search: the words found, and how many each key found.
QString spokenSummary(const SearchResults& results) {
    const qsizetype total = results.wordCount();
    QStringList perKey;
    for (qsizetype k = 0; k < results.keyCount(); ++k)
        perKey.append(QStringLiteral("%1 for %2").arg(results.wordCount(k)).arg(results.key(k)));
    return QStringLiteral("Found %1 %2").arg(total).arg(total == 1 ? "word" : "words") +
           (perKey.isEmpty() ? QString()
                             : QStringLiteral(": ") + perKey.join(QStringLiteral(", ")));
}

} // namespace

QChar TForm1::Memo3KeyPress(QChar key) {
    return UpperCaseTypedKeyChar(key);
}

void TForm1::SearchBtnClick() {
    switch (m_game.beginSearch()) {
    case Game::SearchStart::Refused:
        return;
    case Game::SearchStart::NoPlayer:
        seams().showMessage(this, QStringLiteral("Select a player first"), BoxIcon::None);
        moveCaretToStart(m_resultBox);
        return;
    case Game::SearchStart::Started:
        break;
    }
    // The list is emptied before the keys are read: a refused key's message comes over the
    // new search, not over the last one's words.
    m_resultOrder->clearList();

    // A message box lets other things happen before it is answered: a search whose player
    // is gone by then is dropped.
    const quint64 turn = m_game.turn();
    const MessageSink showMessage = [this](const QString& text) {
        seams().showMessage(this, text, BoxIcon::None);
    };
    const QString rack = m_game.rack().text; // as the search was asked for
    const SearchResults& results = m_search.search(rack, memoLines(m_keyBox), showMessage,
                                                   [this, turn] { return m_game.turn() == turn; });
    if (m_game.turn() != turn)
        return;
    // In the player's order, at the top.
    m_resultOrder->showFound(results);
    // The player reads the list from its first line on.
    m_resultBox->setFocus(Qt::OtherFocusReason);
    announce(spokenSummary(results));
}

void TForm1::Memo2Click() {
    const Game::Play play =
        m_game.playWord(RackLettersOfLine(memoLines(m_resultBox), caretLine(m_resultBox)));
    switch (play) {
    case Game::Play::Refused:
    case Game::Play::Nothing:
        return;
    case Game::Play::AlreadyPlayed:
        seams().showMessage(
            this, QStringLiteral("Word has already been selected and tiles removed from your set!"),
            BoxIcon::None);
        return;
    case Game::Play::MissingBlank:
        seams().showMessage(this, QStringLiteral("Error: Letter in word w/o blank to cover it"),
                            BoxIcon::None);
        break;
    case Game::Play::Played:
        break;
    }
    m_rackBox->setFocus();
    m_rackBox->setCursorPosition(0);
    m_rackBox->deselect();
    announceRack(QStringLiteral("Tiles taken off"));
}

} // namespace lexitile
