// What a screen reader is told beyond the focused control: the keys that draw tiles and
// tell the time, and the notices of the rack, the pool, the search and the clock.

#include "app/announcer.h"
#include "app/form1.h"

#include <QShortcut>

namespace lexitile {

void TForm1::connectSpokenKeys() {
    // The keyboard's way to what a double click on the rack does.
    auto* refill = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(refill, &QShortcut::activated, this, &TForm1::MyLettersDblClick);
    // The clock is a label outside the Tab order: its time is told on demand.
    auto* clock = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(clock, &QShortcut::activated, this, &TForm1::announceClock);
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

} // namespace lexitile
