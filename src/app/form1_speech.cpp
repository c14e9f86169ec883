// What a screen reader is told beyond the focused control: the keys that draw tiles, tell
// the time and open menus, the notices of the rack, the pool, the search, the clock and a
// new game, and the rack's tiles told on focus.

#include "app/announcer.h"
#include "app/context_menu_key.h"
#include "app/controls.h"
#include "app/form1.h"

#include <QRadioButton>
#include <QShortcut>

namespace lexitile {
namespace {

constexpr char RackUse[] =
    "Your tiles: letters, a space for a blank, a dot for an empty slot. Double-click or press "
    "Ctrl+D to draw tiles up to seven; Ctrl+T tells the time left";

} // namespace

void TForm1::connectSpokenKeys() {
    // The keyboard's way to what a double click on the rack does.
    auto* refill = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(refill, &QShortcut::activated, this, &TForm1::MyLettersDblClick);
    // The clock is a label outside the Tab order: its time is told on demand.
    auto* clock = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(clock, &QShortcut::activated, this, &TForm1::announceClock);
    OpenContextMenusWithShiftF10(this);
}

void TForm1::announce(const QString& text) {
    m_announcer->announce(text);
}

void TForm1::announceClock() {
    const TurnClock& clock = m_game.clock();
    if (m_game.phase() == GamePhase::HandOver)
        announce(QStringLiteral("Please wait: the turn is being handed on"));
    else if (clock.running)
        announce(QStringLiteral("%1 left in this turn").arg(clock.text));
    else
        announce(QStringLiteral("The turn clock is not running"));
}

void TForm1::announceRack(const QString& what) {
    const QString rack = SpokenRack(m_game.rack().text);
    announce(what.isEmpty() ? rack : what + QStringLiteral(". ") + rack);
}

void TForm1::announceLoaded() {
    announce(QStringLiteral("Word list loaded: %1 words").arg(m_words.wordCount()));
}

void TForm1::describeRack() {
    const QString description =
        SpokenRack(m_rackBox->text()) + QStringLiteral(". ") + QLatin1String(RackUse);
    if (m_rackBox->accessibleDescription() != description)
        m_rackBox->setAccessibleDescription(description);
}

void TForm1::announceNewGame() {
    const int players = m_game.playerCount();
    QString what = players == 1 ? QStringLiteral("New game for 1 player")
                                : QStringLiteral("New game for %1 players").arg(players);
    if (m_game.phase() == GamePhase::Turn)
        what += QStringLiteral(". ") +
                m_playerButtons[static_cast<std::size_t>(m_game.currentPlayer())]->text();
    announceRack(what);
}

} // namespace lexitile
