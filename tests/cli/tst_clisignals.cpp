// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli and the signals that end a run (SIGINT, SIGTERM, SIGHUP): the
// report still comes, the exit status is 128 + the signal, and a read that
// was cut short saves nothing. A program run or a station finishes the chip
// under way on the first signal and stops at once on the second.

#include "CliProcess.h"
#include "ProductionLog.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <csignal>

class TestCliSignals : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void signalEndsTheRun_data();
    void signalEndsTheRun();
    void signalStopsALongRead();
    void firstSignalFinishesTheChip_data();
    void firstSignalFinishesTheChip();
    void secondSignalStopsAtOnce_data();
    void secondSignalStopsAtOnce();

private:
    // A 25LC640 (64 pages) programmed on a box paced like a real line: about
    // 3.5 s to write and as long to verify.
    void startPacedProgram(SimProcess &sim, CliChild &cli, const QStringList &extra);
};

namespace {
constexpr int kChipBytes = 8192;

// Waits until standard error has shown `text`, leaving it unread for
// finish(); false when the program ended or `timeoutMs` passed first.
bool waitForError(CliChild &cli, const QString &text, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    cli.process.setReadChannel(QProcess::StandardError);
    while (!QString::fromLocal8Bit(cli.process.peek(cli.process.bytesAvailable())).contains(text)) {
        if (cli.process.state() != QProcess::Running || timer.elapsed() > timeoutMs)
            return false;
        cli.process.waitForReadyRead(100);
    }
    return true;
}

bool sendSignal(CliChild &cli, int signalNumber)
{
    return ::kill(static_cast<pid_t>(cli.process.processId()), signalNumber) == 0;
}
} // namespace

void TestCliSignals::init()
{
    renewFolder();
}

void TestCliSignals::signalEndsTheRun_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The signal comes while the box settles (4 s after its port opened): the
// process neither dies of it nor leaves the earlier file changed.
void TestCliSignals::signalEndsTheRun()
{
    QFETCH(int, signalNumber);
    QVERIFY(writeFile(path("dump.bin"), "an earlier dump"));
    SimProcess sim;
    QVERIFY(sim.start(path("box")));
    CliChild cli;
    cli.start({"--port", sim.link, "--chip", "24C02", "--json", "read", path("dump.bin")}, config());
    QThread::msleep(1000);
    QVERIFY(::kill(static_cast<pid_t>(cli.process.processId()), signalNumber) == 0);

    const CliResult run = cli.finish(30000);
    QCOMPARE(run.status, 128 + signalNumber);
    QCOMPARE(run.json().size(), 1);
    QCOMPARE(run.onlyBox()["port"].toString(), sim.link);
    QCOMPARE(run.onlyBox()["result"].toString(), QStringLiteral("interrupted"));
    QCOMPARE(readFile(path("dump.bin")), QByteArray("an earlier dump"));
}

// A read of a 24C512 over a paced line takes 34 s; SIGTERM in the middle ends
// it after the exchange under way. This needs the boxes to stop when the
// gang is interrupted.
void TestCliSignals::signalStopsALongRead()
{
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--paced"}));
    CliChild cli;
    cli.start({"--chip", "24C512", "--port", sim.link, "--json", "read", path("dump.bin")}, config());
    QThread::msleep(6000); // past the 4 s of opening: the read is under way
    QVERIFY(cli.process.state() == QProcess::Running);
    cli.process.terminate(); // SIGTERM

    const CliResult run = cli.finish(10000);
    QVERIFY2(run.status == 128 + SIGTERM, qPrintable(QStringLiteral("status %1 %2").arg(run.status).arg(run.err)));
    QCOMPARE(run.onlyBox()["result"].toString(), QStringLiteral("interrupted"));
    QVERIFY(!QFileInfo::exists(path("dump.bin")));
}

void TestCliSignals::startPacedProgram(SimProcess &sim, CliChild &cli, const QStringList &extra)
{
    QVERIFY(writeFile(path("image.bin"), pattern(kChipBytes, 5)));
    QVERIFY(sim.start(path("box"), {"--paced", "--memory", path("chip.bin")}));
    cli.start(QStringList{"--port", sim.link, "--chip", "25LC640", "--progress", "--json", "--log", path("run.log"),
                          "program", path("image.bin")}
                  + extra,
              config());
    // A third of the pages are written.
    QVERIFY2(waitForError(cli, QStringLiteral(" program 30% ")), qPrintable(cli.process.readAllStandardError()));
}

void TestCliSignals::firstSignalFinishesTheChip_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("one chip, SIGINT") << QStringList{} << int(SIGINT);
    QTest::newRow("station, SIGINT") << QStringList{"--repeat-count", "5"} << int(SIGINT);
    QTest::newRow("station, SIGTERM") << QStringList{"--repeat-count", "5"} << int(SIGTERM);
    QTest::newRow("station, SIGHUP") << QStringList{"--repeat-count", "5"} << int(SIGHUP);
}

// Ctrl-C in the middle of writing: the chip is written to its last page and
// verified, and no other chip follows.
void TestCliSignals::firstSignalFinishesTheChip()
{
    QFETCH(QStringList, extra);
    QFETCH(int, signalNumber);
    SimProcess sim;
    CliChild cli;
    startPacedProgram(sim, cli, extra);
    QVERIFY(sendSignal(cli, signalNumber));

    const CliResult run = cli.finish(60000);
    QVERIFY2(run.status == 128 + signalNumber, qPrintable(QStringLiteral("status %1 %2").arg(run.status).arg(run.err)));
    // The verify ran to its end.
    QVERIFY2(run.err.contains(QStringLiteral(" verify 100% 8192/8192 B")), qPrintable(run.err));
    QCOMPARE(run.json().size(), 1);
    const QJsonObject box = run.json()[0].toObject();
    QCOMPARE(box["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(box["pages_written"].toInt(), 64);
    QCOMPARE(box["mismatches"]["total"].toInt(), 0);
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0]["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(lines[0]["reason"].toString(), QStringLiteral("done"));
    sim.stop();
    QCOMPARE(readFile(path("chip.bin")).left(kChipBytes), pattern(kChipBytes, 5));
    // Standard error said why the run went on.
    QVERIFY2(run.err.contains(QStringLiteral("finishing the chip under way")), qPrintable(run.err));
}

void TestCliSignals::secondSignalStopsAtOnce_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("one chip, SIGINT twice") << QStringList{} << int(SIGINT) << int(SIGINT);
    QTest::newRow("station, SIGINT twice") << QStringList{"--repeat-count", "5"} << int(SIGINT) << int(SIGINT);
    QTest::newRow("station, SIGTERM then SIGINT") << QStringList{"--repeat-count", "5"} << int(SIGTERM) << int(SIGINT);
}

// A second signal does not wait for the chip: the box stops after the page
// under way, the chip is reported interrupted (and logged so) with the pages
// it got, and the program does not die of the signal.
void TestCliSignals::secondSignalStopsAtOnce()
{
    QFETCH(QStringList, extra);
    QFETCH(int, first);
    QFETCH(int, second);
    SimProcess sim;
    CliChild cli;
    startPacedProgram(sim, cli, extra);
    QVERIFY(sendSignal(cli, first));
    QVERIFY2(waitForError(cli, QStringLiteral("finishing the chip under way")),
             qPrintable(cli.process.readAllStandardError()));
    QVERIFY(sendSignal(cli, second));

    const CliResult run = cli.finish(60000);
    QVERIFY2(run.status == 128 + first, qPrintable(QStringLiteral("status %1 %2").arg(run.status).arg(run.err)));
    QVERIFY2(!run.err.contains(QStringLiteral(" verify ")), qPrintable(run.err));
    QCOMPARE(run.json().size(), 1);
    const QJsonObject box = run.json()[0].toObject();
    QCOMPARE(box["result"].toString(), QStringLiteral("interrupted"));
    QVERIFY2(box["pages_written"].toInt() < 64, qPrintable(QString::number(box["pages_written"].toInt())));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0]["result"].toString(), QStringLiteral("interrupted"));
    sim.stop();
    QVERIFY(readFile(path("chip.bin")).left(kChipBytes) != pattern(kChipBytes, 5));
}

QTEST_GUILESS_MAIN(TestCliSignals)
#include "tst_clisignals.moc"
