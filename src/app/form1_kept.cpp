// The game kept for the next start: written as it changes, once the new game is no longer
// the fresh one start-up made, and offered again by the bar at the top of the window.

#include "app/controls.h"
#include "app/form1.h"
#include "app/game_keeper.h"
#include "app/resume_bar.h"
#include "app/seams.h"
#include "game/kept_game.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace lexitile {
namespace {

QString describeKeptGame(const GameRecord& record, const QDateTime& kept) {
    const QString when =
        kept.isValid() ? QStringLiteral(", kept %1")
                             .arg(QLocale().toString(kept.toLocalTime(), QLocale::ShortFormat))
                       : QString();
    return QStringLiteral("The last game%1: %2 %3, Player %4's turn.")
        .arg(when)
        .arg(record.playerCount)
        .arg(record.playerCount == 1 ? QStringLiteral("player") : QStringLiteral("players"))
        .arg(record.player + 1);
}

} // namespace

void TForm1::connectKeeper() {
    connect(m_resumeBar, &ResumeBar::resumeAsked, this, &TForm1::resumeKeptGame);
    // The keys typed are kept with the game.
    connect(m_keyBox, &QPlainTextEdit::textChanged, this, &TForm1::keepGame);
    // Told from the keeper's thread, heard on the window's.
    connect(m_keeper, &GameKeeper::writeFailed, this, [this](const QString& reason) {
        if (m_keepFailing || m_resumeBar->offering())
            return;
        m_keepFailing = true;
        m_resumeBar->tell(
            QStringLiteral("This game cannot be kept for the next start: %1.").arg(reason));
    });
    connect(m_keeper, &GameKeeper::written, this, [this] {
        if (std::exchange(m_keepFailing, false) && !m_resumeBar->offering())
            m_resumeBar->hide();
    });
}

void TForm1::offerKeptGame() {
    GameKeeper::Found found = m_keeper->takeUp();
    if (found.record) {
        m_offeredGame = std::move(found.record);
        m_resumeBar->offer(describeKeptGame(*m_offeredGame, found.kept));
    } else if (!found.note.isEmpty()) {
        m_resumeBar->tell(found.note);
    }
}

std::optional<GameRecord> TForm1::gameToKeep() const {
    std::optional<GameRecord> record = m_game.record();
    if (record)
        record->keys = m_keyBox->toPlainText();
    return record;
}

void TForm1::keepGame() {
    if (!m_freshGame || m_resuming)
        return; // start-up is not over, or a resume is under way
    const std::optional<GameRecord> now = gameToKeep();
    if (!now)
        return;
    if (!m_keepingGame) {
        // Until the new game changes, the file keeps the last one, to be offered again.
        if (*now == *m_freshGame)
            return;
        m_keepingGame = true;
        if (m_resumeBar->offering())
            m_resumeBar->hide();
        m_offeredGame.reset();
    }
    if (now == m_keptGame)
        return;
    m_keptGame = now;
    m_keeper->keep(KeptGameText(*now, seams().currentDateTime()));
}

void TForm1::resumeKeptGame() {
    if (!m_offeredGame || !m_game.takesInput())
        return;
    m_resuming = true;
    const bool resumed = m_game.resume(*m_offeredGame);
    if (resumed)
        m_keyBox->setPlainText(m_offeredGame->keys);
    m_resuming = false;
    m_offeredGame.reset();
    m_resumeBar->hide();
    if (!resumed)
        return;
    keepGame();
    focusRack();
    announceRack(QStringLiteral("The last game is back. ") +
                 m_playerButtons[static_cast<std::size_t>(m_game.currentPlayer())]->text());
}

} // namespace lexitile
