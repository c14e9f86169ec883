// The turn clock's arithmetic: when a turn ends and what the label shows.

#include "game/turn_clock.h"

#include <QTest>

using namespace lexitile;

// Fixes how a clock reading follows from the turn's end and the present time. The rows pass times
// in, so no test waits for a real timer.
class TestTurnClock : public QObject {
    Q_OBJECT
private slots:
    void clockText_data();
    void clockText();
    void readClock_data();
    void readClock();
};

void TestTurnClock::clockText_data() {
    QTest::addColumn<qint64>("remainingMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("full turn") << qint64(180000) << "3:00";
    // Milliseconds are cut off, not rounded: 179999 ms is 179 whole seconds, 2:59.
    QTest::newRow("just under: fraction dropped") << qint64(179999) << "2:59";
    QTest::newRow("one minute five") << qint64(65000) << "1:05";
    QTest::newRow("ten seconds") << qint64(10000) << "0:10";
    QTest::newRow("under a second") << qint64(999) << "0:00";
    QTest::newRow("zero") << qint64(0) << "0:00";
}

void TestTurnClock::clockText() {
    QFETCH(qint64, remainingMs);
    QFETCH(QString, text);
    QCOMPARE(ClockText(remainingMs), text);
}

// The rows allow for a timer that fires up to a tenth of a second early. They fit counting the
// whole seconds in elapsed + 100 ms: 900 gives 1 and shows 2:59, 850 gives 0 and shows 3:00, and
// 1850 still gives 1.
void TestTurnClock::readClock_data() {
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<QString>("text");
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 30, 0));
    const QDateTime beforeMidnight(QDate(2024, 3, 5), QTime(23, 59, 0));
    QTest::newRow("at the start") << afternoon << qint64(0) << false << "3:00";
    QTest::newRow("first tick") << afternoon << qint64(1000) << false << "2:59";
    QTest::newRow("first tick a little late") << afternoon << qint64(1020) << false << "2:59";
    QTest::newRow("first tick very late") << afternoon << qint64(1850) << false << "2:59";
    QTest::newRow("first tick a little early") << afternoon << qint64(980) << false << "2:59";
    QTest::newRow("first tick a tenth early") << afternoon << qint64(900) << false << "2:59";
    QTest::newRow("too early for a tick") << afternoon << qint64(850) << false << "3:00";
    QTest::newRow("second tick late") << afternoon << qint64(2600) << false << "2:58";
    QTest::newRow("one minute five left") << afternoon << qint64(115000) << false << "1:05";
    QTest::newRow("last second") << afternoon << qint64(179000) << false << "0:01";
    // Zero is shown before the turn is over. It expires one second later, at 181 counted seconds,
    // which 180920 + 100 ms already reaches.
    QTest::newRow("exactly at the end") << afternoon << qint64(180000) << false << "0:00";
    QTest::newRow("end tick late") << afternoon << qint64(180400) << false << "0:00";
    QTest::newRow("a second past the end") << afternoon << qint64(181000) << true << "";
    QTest::newRow("that tick early") << afternoon << qint64(180920) << true << "";
    // 90 seconds after 23:59:00 it is 00:00:30 on the next day. Times without a date would give a
    // wrong difference here.
    QTest::newRow("across midnight, counting")
        << beforeMidnight << qint64(90000) << false << "1:30";
    QTest::newRow("across midnight, expired") << beforeMidnight << qint64(181000) << true << "";
}

void TestTurnClock::readClock() {
    QFETCH(QDateTime, start);
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, expired);
    QFETCH(QString, text);
    const QDateTime turnEnd = TurnEndFrom(start);
    QCOMPARE(start.secsTo(turnEnd), qint64(TurnSeconds));
    const ClockReading reading = ReadClock(turnEnd, start.addMSecs(elapsedMs));
    QCOMPARE(reading.expired, expired);
    // An expired reading is judged by its flag alone; the empty text in those rows is not
    // compared.
    if (!expired)
        QCOMPARE(reading.text, text);
}

QTEST_APPLESS_MAIN(TestTurnClock)
#include "test_turn_clock.moc"
