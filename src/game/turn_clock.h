#pragma once
// The three-minute turn clock as arithmetic on date-times: when a turn ends and what the
// clock label shows at a given moment. Full date-times are compared, so a turn that runs
// past midnight counts down like any other.

#include <QDateTime>
#include <QString>

namespace lexitile {

inline constexpr int TurnSeconds = 3 * 60;

QDateTime TurnEndFrom(const QDateTime& now);

// Time left shown as "n:ss": minutes without a leading zero, two-digit seconds, parts of
// a second dropped. Negative times are not shown; they clamp to "0:00".
QString ClockText(qint64 remainingMs);

// A tick may come this much before its whole second and still count as that second's tick.
inline constexpr qint64 EarlyTickMs = 100;

struct ClockReading {
    bool expired = false; // the turn's time is over: stop the clock and sound the alert
    QString text;         // the label's text while not expired
};

// What the clock shows at a tick: the whole seconds still to run, counting a second as
// begun once it has (up to EarlyTickMs early): 3:00 at the start, 2:59 from one second on
// however late the tick comes, ... 0:00 from the turn's end, and expired a second later.
ClockReading ReadClock(const QDateTime& turnEnd, const QDateTime& now);

} // namespace lexitile
