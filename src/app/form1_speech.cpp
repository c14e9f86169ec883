// What a screen reader is told beyond the focused control: the keys that draw tiles and
// tell the time, and the notices of the rack, the pool, the search and the clock.

#include "app/announcer.h"
#include "app/form1.h"

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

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
    Announcer->announce(text);
}

void TForm1::announceClock() {
    announce(Timer1->isActive() ? QStringLiteral("%1 left in this turn").arg(Label1->text())
                                : QStringLiteral("The turn clock is not running"));
}

void TForm1::announceRack(const QString& what) {
    announce(what.isEmpty() ? SpokenRack(MyLetters->text())
                            : what + QStringLiteral(". ") + SpokenRack(MyLetters->text()));
}

} // namespace lexitile
