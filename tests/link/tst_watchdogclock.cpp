// SPDX-License-Identifier: GPL-3.0-or-later
// The reply watchdog on the Qt event loop never acts before its time: a
// coarse timer may fire up to 5 % early, which would refuse replies that
// arrive within the time the box is given.

#include "link/QtLinkClock.h"

#include <QElapsedTimer>
#include <QTest>

class TestWatchdogClock : public QObject {
    Q_OBJECT
private slots:
    void neverFiresEarly_data();
    void neverFiresEarly();
    void disarmedDoesNotFire();
};

void TestWatchdogClock::neverFiresEarly_data()
{
    QTest::addColumn<int>("intervalMs");
    // Long enough for a coarse timer to be allowed to come early, short
    // enough to keep the test quick.
    QTest::newRow("400 ms") << 400;
    QTest::newRow("1000 ms") << 1000;
}

void TestWatchdogClock::neverFiresEarly()
{
    QFETCH(int, intervalMs);
    QtLinkClock clock(intervalMs);
    QElapsedTimer since;
    std::vector<qint64> firings;
    clock.setWatchdogHandler([&] {
        firings.push_back(since.elapsed());
        since.start();
    });
    since.start();
    clock.armWatchdog();
    // It keeps firing while armed, each time a whole interval after the last.
    QTRY_VERIFY_WITH_TIMEOUT(firings.size() >= 2, 4 * intervalMs);
    clock.disarmWatchdog();
    for (qint64 elapsed : firings)
        QVERIFY2(elapsed >= intervalMs, qPrintable(QStringLiteral("fired after %1 ms").arg(elapsed)));
}

void TestWatchdogClock::disarmedDoesNotFire()
{
    QtLinkClock clock(100);
    int firings = 0;
    clock.setWatchdogHandler([&] { ++firings; });
    clock.armWatchdog();
    QTest::qWait(50);
    clock.armWatchdog(); // a new request: the time starts again
    QTest::qWait(70);
    QCOMPARE(firings, 0);
    clock.disarmWatchdog();
    QTest::qWait(150);
    QCOMPARE(firings, 0);
    QVERIFY(!clock.watchdogArmed());
}

QTEST_GUILESS_MAIN(TestWatchdogClock)
#include "tst_watchdogclock.moc"
