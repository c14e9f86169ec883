#include "game/turn_clock.h"

namespace lexitile {

QDateTime TurnEndFrom(const QDateTime& now) {
    return now.addSecs(TurnSeconds);
}

QString ClockText(qint64 remainingMs) {
    const qint64 wholeSeconds = remainingMs > 0 ? remainingMs / 1000 : 0;
    return QStringLiteral("%1:%2")
        .arg(wholeSeconds / 60)
        .arg(wholeSeconds % 60, 2, 10, QLatin1Char('0'));
}

ClockReading ReadClock(const QDateTime& turnEnd, const QDateTime& now) {
    const qint64 remaining = now.msecsTo(turnEnd) - EarlyTickMs;
    // Whole seconds still to run, rounded up: -1 and below once the last second is over.
    const qint64 seconds = remaining >= 0 ? (remaining + 999) / 1000 : -((-remaining) / 1000);
    if (seconds < 0)
        return {true, {}};
    return {false, ClockText(seconds * 1000)};
}

} // namespace lexitile
