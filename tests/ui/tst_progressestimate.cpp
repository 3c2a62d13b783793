// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of the Read, Program, Verify and Blank-check dialogs:
// percentage, bytes and the time left at the measured rate, on a clock the
// test moves by hand.

#include "ui/presenter/ProgressEstimate.h"

#include "texts/WindowTexts.h"

#include <QTest>

#include <cstdint>
#include <optional>

namespace {

// An operation fed at a steady rate from time 0.
struct SteadyOperation {
    ProgressEstimate estimate;
    std::int64_t now = 0;
    int position = 0;

    // The member initialisers run before this body, so the estimate starts at time 0 with position
    // 0. The total is fixed here, while each later `run` moves the same clock and position on, so
    // successive runs form one operation.
    explicit SteadyOperation(int total) { estimate.start(total, now); }

    // `bytes` more at `bytesPerSecond`, reported every `stepMs`.
    void run(int bytes, int bytesPerSecond, int stepMs = 4)
    {
        // Both the rate and the step must be positive, or the position never reaches the target
        // and the loop does not end. A target equal to the present position reports nothing.
        const int target = position + bytes;
        const std::int64_t startMs = now;
        const int startPosition = position;
        while (position < target) {
            now += stepMs;
            // The position is worked out from the start of the run rather than added up step by
            // step, so truncated fractions don't pile up. At 2000 bytes a second, 4 ms gives 8
            // bytes and 8 ms gives 16. The minimum keeps the last step from passing the target.
            position = std::min(target, startPosition + int((now - startMs) * bytesPerSecond / 1000));
            estimate.progressed(position, now);
        }
    }
};

} // namespace

class TestProgressEstimate : public QObject {
    Q_OBJECT
private slots:
    void percentageAndBytes_data();
    void percentageAndBytes();
    void noEstimateBeforeMeasuredProgress_data();
    void noEstimateBeforeMeasuredProgress();
    void steadyRateGivesTheTimeLeft();
    void estimateFollowsARateChange_data();
    void estimateFollowsARateChange();
    void aNewOperationForgetsTheLastOne();
};

void TestProgressEstimate::percentageAndBytes_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("done");
    QTest::newRow("start") << 65536 << 0 << 0 << 0;
    QTest::newRow("a quarter") << 65536 << 16384 << 25 << 16384;
    // 65535 * 100 / 65536 is 99.998, so the percentage has to be cut off, not rounded.
    QTest::newRow("one byte short of the end is not 100") << 65536 << 65535 << 99 << 65535;
    QTest::newRow("the end") << 65536 << 65536 << 100 << 65536;
    // The 12-byte chips are read in blocks of 8: the last one reports 16.
    QTest::newRow("past the end of a 12-byte chip") << 12 << 16 << 100 << 12;
    // A total of 0 must not be divided by, and the 8 bytes reported are limited to that total.
    QTest::newRow("nothing to do") << 0 << 8 << 0 << 0;
}

void TestProgressEstimate::percentageAndBytes()
{
    QFETCH(int, total);
    QFETCH(int, position);
    QFETCH(int, percent);
    QFETCH(int, done);
    ProgressEstimate estimate;
    estimate.start(total, 1000);
    // The report carries the same time as the start, so no time has passed and the line must take
    // its form without a time left.
    estimate.progressed(position, 1000);
    QCOMPARE(estimate.total(), total);
    QCOMPARE(estimate.percent(), percent);
    QCOMPARE(estimate.done(), done);
    QCOMPARE(progressLine(estimate), Text(WindowText::ProgressDone)
                                         .arg(QString::number(percent), QString::number(done), QString::number(total)));
}

void TestProgressEstimate::noEstimateBeforeMeasuredProgress_data()
{
    // Progress reports after a start at time 0: position at time, in turn.
    QTest::addColumn<QList<int>>("reports");
    QTest::newRow("just started") << QList<int>{};
    QTest::newRow("the first request sent at once") << QList<int>{8, 0};
    QTest::newRow("a few exchanges in the first milliseconds") << QList<int>{8, 0, 16, 4, 24, 8, 32, 12};
    // 400 bytes in 499 ms is real progress, but still too short a time to give a rate.
    QTest::newRow("just under the first estimate's time") << QList<int>{8, 0, 400, 499};
    QTest::newRow("time passes, no byte comes") << QList<int>{0, 2000, 0, 9000};
    QTest::newRow("a clock that goes back is not believed") << QList<int>{8, 0, 4000, -3000};
}

void TestProgressEstimate::noEstimateBeforeMeasuredProgress()
{
    QFETCH(QList<int>, reports);
    ProgressEstimate estimate;
    estimate.start(65536, 0);
    // The list is read in pairs, a position and then its time. The bound `i + 1` skips the loop
    // for an empty list.
    for (qsizetype i = 0; i + 1 < reports.size(); i += 2)
        estimate.progressed(reports[i], reports[i + 1]);
    QCOMPARE(estimate.millisecondsLeft(), std::optional<std::int64_t>());
    // The colon stands for the minutes and seconds, as in "0:17", so its absence shows that no
    // time is printed.
    QVERIFY(!progressLine(estimate).contains(QStringLiteral(":")));
}

void TestProgressEstimate::steadyRateGivesTheTimeLeft()
{
    // 24C512 at about the wire's pace: 2000 bytes a second.
    SteadyOperation op(65536);
    // Each 4 ms step brings 8 bytes, so 32768 bytes take 4096 steps, or exactly 16384 ms. The
    // exact comparisons below rely on this.
    op.run(32768, 2000);
    QCOMPARE(op.position, 32768);
    QCOMPARE(op.now, std::int64_t(16384));
    QCOMPARE(op.estimate.percent(), 50);
    QCOMPARE(op.estimate.millisecondsLeft(), std::optional<std::int64_t>(16384));
    // 16384 ms is shown as 0:17, so the seconds are rounded up.
    QCOMPARE(progressLine(op.estimate), Text(WindowText::ProgressWithTimeLeft)
                                            .arg(QStringLiteral("50"), QStringLiteral("32768"),
                                                 QStringLiteral("65536"), QStringLiteral("0:17")));
    // The time left counts down with the bytes.
    op.run(30768, 2000);
    QCOMPARE(op.estimate.millisecondsLeft(), std::optional<std::int64_t>(1000));
    QVERIFY(progressLine(op.estimate).endsWith(QStringLiteral("0:01")));
    op.run(2000, 2000);
    QCOMPARE(op.estimate.millisecondsLeft(), std::optional<std::int64_t>(0));
    QVERIFY(progressLine(op.estimate).startsWith(QStringLiteral("100%")));
}

void TestProgressEstimate::estimateFollowsARateChange_data()
{
    QTest::addColumn<int>("firstRate");
    QTest::addColumn<int>("secondRate");
    QTest::newRow("the line slows down") << 4000 << 1000;
    QTest::newRow("the line speeds up") << 1000 << 4000;
}

void TestProgressEstimate::estimateFollowsARateChange()
{
    QFETCH(int, firstRate);
    QFETCH(int, secondRate);
    SteadyOperation op(200000);
    // Ten seconds at the first rate: 4000 bytes a second leaves 160000 bytes, or 40000 ms.
    op.run(firstRate * 10, firstRate);
    const int leftAtFirst = 200000 - op.position;
    QCOMPARE(op.estimate.millisecondsLeft(), std::optional<std::int64_t>(std::int64_t(leftAtFirst) * 1000 / firstRate));
    // Once the new rate has filled the window, the estimate is the new rate's.
    op.run(secondRate * 6, secondRate);
    const std::int64_t left = 200000 - op.position;
    const std::int64_t expected = left * 1000 / secondRate;
    // A missing estimate becomes -1, which is far outside the tolerance and so fails the check.
    const std::int64_t seen = op.estimate.millisecondsLeft().value_or(-1);
    QVERIFY2(std::abs(seen - expected) <= expected / 50,
             qPrintable(QStringLiteral("%1 ms left, expected %2").arg(seen).arg(expected)));
}

void TestProgressEstimate::aNewOperationForgetsTheLastOne()
{
    SteadyOperation op(65536);
    op.run(20000, 2000);
    QVERIFY(op.estimate.millisecondsLeft());
    // The clock is not reset: the second operation starts at 10000 ms, and neither the bytes nor
    // the rate measured before may carry over into it.
    op.estimate.start(256, op.now);
    QCOMPARE(op.estimate.done(), 0);
    QCOMPARE(op.estimate.total(), 256);
    QVERIFY(!op.estimate.millisecondsLeft());
}

QTEST_GUILESS_MAIN(TestProgressEstimate)
#include "tst_progressestimate.moc"
