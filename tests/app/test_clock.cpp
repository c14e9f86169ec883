// The turn clock in the window: started by the rack box, counting down in the label from
// the seams' clock, expiring with one alert, and the label as start-up leaves it.

#include "test_players_window.h"

using namespace lexitile;
using namespace lexitile::testing;

// The tests move the fake clock and call the tick by hand, so no real second is waited for. A turn
// lasts 180 seconds; at 0:00 the clock is still running, and the tick a second later ends it.
class TestClock : public QObject {
    Q_OBJECT
private slots:
    void startUpShowsAFullTurnWithoutRunning();
    void firstKeyStartsTheClock_data();
    void firstKeyStartsTheClock();
    void doubleClickStartsTheClock();
    void keyWhileRunningDoesNotRestart();
    void countsDownAndExpiresWithOneAlert();
    void lateAndEarlyTicksStepOneSecondEach();
    void screenReaderReadsTheTime();
    void freshTurnAfterExpiry();
    void startingTwiceStartsAfresh();
    void turnAcrossMidnight();
};

void TestClock::startUpShowsAFullTurnWithoutRunning() {
    StartedWindow w;
    QVERIFY(!w.clockRunning());
    QVERIFY(w.clockShown());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(ui(w.form).clockTimer->interval(), 1000);
    QCOMPARE(w.fake.beeps, 0);
}

void TestClock::firstKeyStartsTheClock_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("space") << int(Qt::Key_Space);
    // Any key released in the rack counts, even one that changes nothing.
    QTest::newRow("shift") << int(Qt::Key_Shift);
    QTest::newRow("digit") << int(Qt::Key_7);
}

void TestClock::firstKeyStartsTheClock() {
    QFETCH(int, key);
    StartedWindow w;
    // Time passes before the key, so a turn reckoned from the window's start instead of from the
    // key would end 42 seconds too early and fail.
    w.fake.now = w.fake.now.addSecs(42);
    QTest::keyClick(ui(w.form).rackBox, Qt::Key(key));
    QVERIFY(w.clockRunning());
    QVERIFY(w.clockShown());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(TForm1Inspector::turnEnd(w.form), w.fake.now.addSecs(180));
}

void TestClock::doubleClickStartsTheClock() {
    StartedWindow w;
    QTest::mouseDClick(ui(w.form).rackBox, Qt::LeftButton);
    QVERIFY(w.clockRunning());
    QCOMPARE(TForm1Inspector::turnEnd(w.form), w.fake.now.addSecs(180));
    // A second double-click while it runs leaves the turn's end where it was.
    const QDateTime end = TForm1Inspector::turnEnd(w.form);
    // With the rack emptied and 20 seconds gone, a restart would move the end 20 seconds later, so
    // an equal end shows that the running turn was left alone.
    w.setRack("");
    w.fake.now = w.fake.now.addSecs(20);
    QTest::mouseDClick(ui(w.form).rackBox, Qt::LeftButton);
    QCOMPARE(TForm1Inspector::turnEnd(w.form), end);
}

void TestClock::keyWhileRunningDoesNotRestart() {
    StartedWindow w;
    w.setRack("");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_A);
    const QDateTime end = TForm1Inspector::turnEnd(w.form);
    // 30 of 180 seconds gone leave 150, shown as 2:30. The second key must change neither the end
    // nor the label, and the next tick goes on to 2:29.
    w.tickAfter(30000);
    QCOMPARE(w.clockLabel(), "2:30");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_B);
    QCOMPARE(TForm1Inspector::turnEnd(w.form), end);
    QCOMPARE(w.clockLabel(), "2:30");
    w.tickAfter(1000);
    QCOMPARE(w.clockLabel(), "2:29");
}

void TestClock::countsDownAndExpiresWithOneAlert() {
    StartedWindow w;
    w.setRack("");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_Q);
    QStringList shown;
    for (int second = 1; second <= 180; ++second) {
        w.tickAfter(1000);
        shown.append(w.clockLabel());
    }
    // Entry n is the label after n + 1 ticks: at(59) follows 60 ticks, with 120 seconds left, and
    // at(170) follows 171, with 9 left.
    QCOMPARE(shown.first(), "2:59");
    QCOMPARE(shown.at(1), "2:58");
    QCOMPARE(shown.at(59), "2:00");
    QCOMPARE(shown.at(60), "1:59");
    QCOMPARE(shown.at(170), "0:09");
    QCOMPARE(shown.last(), "0:00");
    QVERIFY(w.clockRunning());
    QCOMPARE(w.fake.beeps, 0);

    w.tickAfter(1000);
    QVERIFY(!w.clockRunning());
    QVERIFY(!w.clockShown());
    QCOMPARE(w.fake.beeps, 1);
    // The rack stays as it was and can still be edited.
    QCOMPARE(ui(w.form).rackBox->text(), "Q");
    // A key after expiry starts a new turn, which must not sound a second alert.
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_U);
    QCOMPARE(ui(w.form).rackBox->text(), "QU");
    QCOMPARE(w.fake.beeps, 1);
}

void TestClock::lateAndEarlyTicksStepOneSecondEach() {
    StartedWindow w;
    w.setRack("");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_Q);
    const QDateTime start = w.fake.now;
    // How far each tick misses its whole second, in milliseconds, over and over.
    const int misses[] = {20, 400, -80, 700, -60, 0, 850, -90, 5, 330};
    QStringList shown;
    for (int second = 1; second <= 180; ++second) {
        // Each miss is taken from the turn's start, so misses do not add up. Plain rounding of the
        // time left would fail: tick 6 comes at 6.85 s with 173.15 s left and must show 174
        // seconds, tick 7 at 6.91 s with 173.09 s left and must show 173. Rounding up would repeat
        // 174, rounding down would skip it.
        w.fake.now = start.addMSecs(second * 1000 + misses[second % 10]);
        w.form.Timer1Timer();
        shown.append(w.clockLabel());
    }
    // From 179 down to 0 makes 180 labels, one per tick; the seconds are padded to two digits, so
    // 9 gives 0:09.
    QStringList expected;
    for (int left = 179; left >= 0; --left)
        expected.append(QStringLiteral("%1:%2").arg(left / 60).arg(left % 60, 2, 10, QChar(u'0')));
    QCOMPARE(shown.first(), "2:59");
    QCOMPARE(shown.at(1), "2:58");
    QCOMPARE(shown.last(), "0:00");
    QCOMPARE(shown, expected);
    // Tick 180 came 20 ms after the turn's end and still counts as 0:00, without the alert; the
    // tick after 181 s brings it.
    QCOMPARE(w.fake.beeps, 0);
    w.fake.now = start.addMSecs(181000 + 30);
    w.form.Timer1Timer();
    QVERIFY(!w.clockRunning());
    QCOMPARE(w.fake.beeps, 1);
}

// The label's accessible name carries the time too, so a tick has to renew both.
void TestClock::screenReaderReadsTheTime() {
    StartedWindow w;
    QCOMPARE(ui(w.form).clockLabel->accessibleName(), "Turn clock 3:00");
    w.setRack("");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_A);
    w.tickAfter(1000);
    QCOMPARE(ui(w.form).clockLabel->accessibleName(), "Turn clock 2:59");
}

void TestClock::freshTurnAfterExpiry() {
    StartedWindow w;
    w.setRack("");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_A);
    w.tickAfter(181000);
    QVERIFY(!w.clockRunning());
    w.fake.now = w.fake.now.addSecs(600);
    // The arrow key leaves the rack's text alone and still starts a turn, which ends 180 seconds
    // after this key, however long ago the last one expired.
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_Left);
    QVERIFY(w.clockRunning());
    QVERIFY(w.clockShown());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(TForm1Inspector::turnEnd(w.form), w.fake.now.addSecs(180));
    w.tickAfter(1000);
    QCOMPARE(w.clockLabel(), "2:59");
    QCOMPARE(w.fake.beeps, 1);
}

void TestClock::startingTwiceStartsAfresh() {
    // Switched to a player with tiles, the clock stops and starts again at once.
    StartedWindow w;
    w.setRack("CAT");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_End);
    ui(w.form).playerButtons[1]->click();
    w.setRack("DOG");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_End);
    // 40 of 180 seconds gone show 2:20 for player 2. Going back to player 1, who holds CAT, must
    // bring 3:00 without any key, not the 2:20 left over.
    w.tickAfter(40000);
    QCOMPARE(w.clockLabel(), "2:20");
    ui(w.form).playerButtons[0]->click();
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "3:00");
    QCOMPARE(TForm1Inspector::turnEnd(w.form), w.fake.now.addSecs(180));
    w.tickAfter(1000);
    QCOMPARE(w.clockLabel(), "2:59");
    ui(w.form).playerButtons[1]->click();
    QVERIFY(w.clockRunning());
    QCOMPARE(w.clockLabel(), "3:00");
}

void TestClock::turnAcrossMidnight() {
    StartedWindow w;
    // The turn runs from 23:58:30 to 00:01:30 of the next day and year. Reckoned by time of day
    // alone, its end would lie before its start.
    w.fake.now = QDateTime(QDate(2026, 12, 31), QTime(23, 58, 30));
    w.setRack("");
    QTest::keyClick(ui(w.form).rackBox, Qt::Key_Z);
    w.tickAfter(60000); // 23:59:30
    QCOMPARE(w.clockLabel(), "2:00");
    w.tickAfter(60000); // 00:00:30 next day
    QCOMPARE(w.clockLabel(), "1:00");
    QVERIFY(w.clockRunning());
    w.tickAfter(60000); // 00:01:30: exactly the end
    QCOMPARE(w.clockLabel(), "0:00");
    QCOMPARE(w.fake.beeps, 0);
    w.tickAfter(1000);
    QVERIFY(!w.clockRunning());
    QCOMPARE(w.fake.beeps, 1);
}

QTEST_MAIN(TestClock)
#include "test_clock.moc"
