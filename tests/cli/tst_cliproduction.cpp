// SPDX-License-Identifier: GPL-3.0-or-later
// Serial numbers are never issued twice: two stations on one state file at
// once, zazovod-cli killed with SIGKILL at random moments, and a chip that
// fails. The chips are zazovod-sim processes with memory files, which
// outlive a killed zazovod-cli.

#include "CliProcess.h"
#include "ProductionLog.h"

#include "support/TestSeed.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <array>
#include <csignal>

class TestCliProduction : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void twoStationsNeverShareANumber();
    void killedAtAnyMomentIssuesNoNumberTwice();
    void failedChipKeepsItsNumber();

private:
    QStringList serialRun(const QStringList &box) const
    {
        // The image is data throughout: the number is written over it on purpose.
        return box + QStringList{"--chip", "24C02", "program", path("image.bin"), "--serial", "dec8@0x10:1000",
                                 "--serial-state", path("state"), "--log", path("run.log"), "--serial-overwrites",
                                 "--renumber"}; // the simulated box keeps its one chip
    }
};

namespace {
// The serial number a chip's memory holds at 0x10, or -1 where none was
// written (the chip's first page was never programmed).
qint64 serialInChip(const QByteArray &memory)
{
    const QByteArray digits = memory.mid(0x10, 8);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok && digits.size() == 8 ? value : -1;
}

qint64 logged(const QJsonObject &line)
{
    return line["serial_value"].toInteger(-1);
}
} // namespace

void TestCliProduction::init()
{
    renewFolder();
    QVERIFY(writeFile(path("image.bin"), pattern(256, 3)));
}

// Two loops run at once, each four runs of five chips in station mode on
// the one state file and the one log: forty chips, forty numbers, every
// line whole.
void TestCliProduction::twoStationsNeverShareANumber()
{
    constexpr int kRuns = 4;
    constexpr int kChips = 5;
    const QStringList arguments = serialRun({"--sim", "--quiet", "--repeat-count", QString::number(kChips)});
    std::array<std::unique_ptr<CliChild>, 2> loops;
    std::array<int, 2> started{};
    for (std::size_t i = 0; i < loops.size(); ++i) {
        loops[i] = std::make_unique<CliChild>();
        loops[i]->start(arguments, config());
        started[i] = 1;
    }
    for (bool running = true; running;) {
        running = false;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            if (!loops[i])
                continue;
            running = true;
            if (loops[i]->process.state() != QProcess::NotRunning && !loops[i]->process.waitForFinished(20))
                continue;
            const CliResult run = loops[i]->finish();
            QVERIFY2(run.status == 0, qPrintable(run.err));
            loops[i].reset();
            if (started[i] < kRuns) {
                loops[i] = std::make_unique<CliChild>();
                loops[i]->start(arguments, config());
                ++started[i];
            }
        }
    }

    QList<QJsonObject> lines;
    QByteArray broken;
    QVERIFY2(readRunLog(path("run.log"), &lines, &broken), broken.constData());
    QCOMPARE(lines.size(), 2 * kRuns * kChips);
    QSet<qint64> numbers;
    QSet<QString> runs;
    for (const QJsonObject &line : lines) {
        QCOMPARE(line["result"].toString(), QStringLiteral("ok"));
        numbers.insert(logged(line));
        runs.insert(line["run"].toString());
    }
    QCOMPARE(runs.size(), 2 * kRuns);
    QCOMPARE(numbers.size(), 2 * kRuns * kChips);
    QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 1000);
    QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), 1000 + 2 * kRuns * kChips - 1);
    QCOMPARE(readFile(path("state")), QByteArray::number(1000 + 2 * kRuns * kChips) + '\n');
}

// Each round a fresh chip (a zazovod-sim with its own memory file) and a
// station that is killed with SIGKILL: once while its box settles, then at
// a random moment after its first chip was logged. Afterwards no number is
// in two chips, in two log lines, or in a chip and a log line of another
// run, and every line of the log reads as JSON.
void TestCliProduction::killedAtAnyMomentIssuesNoNumberTwice()
{
    constexpr int kRounds = 5;
    const TestSeed seed;
    QRandomGenerator random(seed.value());
    std::array<qint64, kRounds> chips{};
    std::array<QList<qint64>, kRounds> loggedIn; // the numbers each round logged
    int linesBefore = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString memory = path(QStringLiteral("chip%1.bin").arg(round));
        SimProcess sim;
        QVERIFY(sim.start(path(QStringLiteral("box%1").arg(round)), {"--memory", memory}));
        CliChild cli;
        cli.start(serialRun({"--port", sim.link, "--quiet", "--repeat-count", "100000"}), config());
        QVERIFY(cli.process.waitForStarted());
        QList<QJsonObject> lines;
        if (round == 0) {
            QThread::msleep(500 + random.bounded(3000));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(readRunLog(path("run.log"), &lines) && lines.size() > linesBefore, 15000);
            QThread::msleep(random.bounded(400));
        }
        QVERIFY(::kill(static_cast<pid_t>(cli.process.processId()), SIGKILL) == 0);
        QVERIFY(cli.process.waitForFinished(5000));
        sim.stop();

        chips[round] = serialInChip(readFile(memory));
        QByteArray broken;
        QVERIFY2(readRunLog(path("run.log"), &lines, &broken), broken.constData());
        for (qsizetype i = linesBefore; i < lines.size(); ++i)
            loggedIn[round].append(logged(lines[i]));
        linesBefore = static_cast<int>(lines.size());
    }
    QCOMPARE(chips[0], -1); // killed before its first chip
    QVERIFY(!loggedIn[0].size());

    QSet<qint64> all;
    qint64 highest = -1;
    for (int round = 0; round < kRounds; ++round) {
        for (qint64 number : loggedIn[round]) {
            QVERIFY2(!all.contains(number), qPrintable(QStringLiteral("%1 logged twice").arg(number)));
            all.insert(number);
            highest = std::max(highest, number);
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        if (chips[round] < 0)
            continue;
        highest = std::max(highest, chips[round]);
        for (int other = 0; other < kRounds; ++other) {
            QVERIFY2(other == round || chips[other] != chips[round],
                     qPrintable(QStringLiteral("%1 in two chips").arg(chips[round])));
            QVERIFY2(other == round || !loggedIn[other].contains(chips[round]),
                     qPrintable(QStringLiteral("%1 in a chip of round %2 and logged in round %3")
                                    .arg(chips[round])
                                    .arg(round)
                                    .arg(other)));
        }
    }
    QVERIFY(highest >= 1000);
    // The state is past every number that reached a chip or the log.
    QVERIFY(readFile(path("state")).trimmed().toLongLong() > highest);
}

// The second chip's program is answered with an error code: its number is
// logged as failed and the next chip gets the next number; a later run
// goes on after them.
void TestCliProduction::failedChipKeepsItsNumber()
{
    // A chip is 66 requests (2 pages of 17 packs, 32 block reads); the 70th
    // is a data pack of the second chip.
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--memory", path("chip.bin"), "--fault", "error-code", "--fault-at", "70"}));
    const CliResult run = runCli(serialRun({"--port", sim.link, "--json", "--repeat-count", "3"}), config());
    QCOMPARE(run.status, 4);
    const QJsonArray chips = run.json();
    QCOMPARE(chips.size(), 3);
    QStringList results;
    QList<qint64> numbers;
    for (const QJsonValue &chip : chips) {
        results << chip["result"].toString() + QLatin1Char('/') + chip["reason"].toString();
        numbers << chip["serial"]["value"].toString().toLongLong();
    }
    QCOMPARE(results, (QStringList{"ok/done", "error/box-error", "ok/done"}));
    QCOMPARE(numbers, (QList<qint64>{1000, 1001, 1002}));

    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1]["serial"].toString(), QStringLiteral("00001001"));
    QCOMPARE(lines[1]["result"].toString(), QStringLiteral("error"));
    QCOMPARE(lines[1]["reason"].toString(), QStringLiteral("box-error"));
    sim.stop();
    QCOMPARE(serialInChip(readFile(path("chip.bin"))), 1002);

    const CliResult next = runCli(serialRun({"--sim", "--json"}), config());
    QCOMPARE(next.status, 0);
    QCOMPARE(next.onlyBox()["serial"]["text"].toString(), QStringLiteral("00001003"));
    QCOMPARE(readFile(path("state")), QByteArray("1004\n"));
}

QTEST_GUILESS_MAIN(TestCliProduction)
#include "tst_cliproduction.moc"
