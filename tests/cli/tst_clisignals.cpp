// zazovod-cli and the signals that end a run (SIGINT, SIGTERM, SIGHUP): the
// report still comes, the exit status is 128 + the signal, and a read that
// was cut short saves nothing.

#include "CliProcess.h"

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

};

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

QTEST_GUILESS_MAIN(TestCliSignals)
#include "tst_clisignals.moc"
