// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli at the edges: a line that is not a box (it echoes), one device
// under two spellings, inputs that are empty or never end, a named pipe no
// program reads, a relative port path, a read that checks itself, and
// failures that must say what really happened. Each runs the real program
// against zazovod-sim or an echoing pseudo-terminal.

#include "CliProcess.h"
#include "support/EchoingLine.h"

#include "texts/Texts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

class TestCliEdges : public CliTestCase {
    Q_OBJECT
private slots:
    void init() { renewFolder(); }
    void echoingLineIsNoBox_data();
    void echoingLineIsNoBox();
    void portsFindsTheEcho();
    void oneDeviceOneRun_data();
    void oneDeviceOneRun();
    void inputRefused_data();
    void inputRefused();
    void emptyInputAllowed();
    void namedPipeNobodyReads_data();
    void namedPipeNobodyReads();
    void firstSignalSaysWhatHappens();
    void relativePortPath();
    void readTwiceCatchesAStaleReply_data();
    void readTwiceCatchesAStaleReply();
    void failedBackupSaysWhy();
};

namespace {
constexpr int k24C02 = 256;
const QString kSettling = QStringLiteral("waiting 4 s for the box to settle");

// Waits until the child's standard error holds `text` (without taking it
// from what finish() returns); false when it ends or stays silent first.
bool errorShows(CliChild &cli, const QString &text, int timeoutMs = 60000)
{
    cli.process.setReadChannel(QProcess::StandardError);
    QElapsedTimer waited;
    waited.start();
    while (!QString::fromLocal8Bit(cli.process.peek(1 << 20)).contains(text)) {
        if (cli.process.state() == QProcess::NotRunning || waited.elapsed() > timeoutMs)
            return false;
        cli.process.waitForReadyRead(200);
    }
    return true;
}

QString messageOf(const QJsonObject &box)
{
    return box["message"].toString();
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
} // namespace

void TestCliEdges::echoingLineIsNoBox_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The echo of a block-read request starts with the block code and
    // carries a right sum; that of a register read starts with its code.
    QTest::newRow("read") << QStringList{"--chip", "24C02", "read", "@dump.bin"};
    QTest::newRow("verify") << QStringList{"--chip", "24C02", "verify", "@image.bin"};
    QTest::newRow("program") << QStringList{"--chip", "24C02", "program", "@image.bin"};
    QTest::newRow("reg-read") << QStringList{"--chip", "25040", "reg-read"};
}

// Whatever the command, the first exchange ends it: no file, no invented
// mismatches, the reason named and the exit status of a line failure.
void TestCliEdges::echoingLineIsNoBox()
{
    QFETCH(QStringList, arguments);
    QVERIFY(writeFile(path("image.bin"), pattern(k24C02, 3)));
    EchoingLine line;
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));

    const CliResult run = runCli(QStringList{"--port", line.path(), "--json"} + inFolder(arguments), config());
    QCOMPARE(run.status, 4);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("error"));
    QCOMPARE(box["reason"].toString(), QStringLiteral("line-echoes"));
    QVERIFY2(messageOf(box).contains(Text(TextKey::SErrLineEchoes, Language::English)), run.out.constData());
    QVERIFY(box["mismatches"]["listed"].toArray().isEmpty());
    QVERIFY(!QFileInfo::exists(path("dump.bin")));
}

// The port doctor sends a request no box carries out and hears it back.
void TestCliEdges::portsFindsTheEcho()
{
    EchoingLine line;
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));
    const CliResult echoing = runCli({"ports", "--port", line.path()}, config());
    QCOMPARE(echoing.status, 3);
    QVERIFY2(echoing.text().contains(Text(TextKey::SErrLineEchoes, Language::English)), echoing.out.constData());

    // A box answers the same request with an error code: the port is usable.
    SimProcess sim;
    QVERIFY(sim.start(path("box")));
    const CliResult box = runCli({"ports", "--port", sim.link}, config());
    QVERIFY2(box.status == 0, box.out.constData());
}

void TestCliEdges::oneDeviceOneRun_data()
{
    QTest::addColumn<bool>("linkFirst");
    QTest::newRow("the link, then the device") << true;
    QTest::newRow("the device, then the link") << false;
}

// Two runs on one pseudo-terminal, one through a link to it: the second is
// refused while the first holds it, also as root.
void TestCliEdges::oneDeviceOneRun()
{
    QFETCH(bool, linkFirst);
    SimProcess sim;
    QVERIFY(sim.start(path("box")));
    const QString device = QFileInfo(sim.link).canonicalFilePath();
    QVERIFY(device != sim.link);
    const QString first = linkFirst ? sim.link : device;
    const QString second = linkFirst ? device : sim.link;

    CliChild holder;
    holder.start({"--port", first, "--chip", "24C02", "--json", "read", path("first.bin")}, config());
    QVERIFY(errorShows(holder, kSettling));
    const CliResult refused = runCli({"--port", second, "--chip", "24C02", "--json", "read", path("second.bin")},
                                     config());
    QCOMPARE(refused.status, 3);
    QCOMPARE(refused.onlyBox()["port_problem"].toString(), QStringLiteral("busy"));
    QVERIFY(!QFileInfo::exists(path("second.bin")));

    const CliResult held = holder.finish();
    QCOMPARE(held.status, 0);
    QCOMPARE(readFile(path("first.bin")), QByteArray(k24C02, char(0xFF)));
}

void TestCliEdges::inputRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("content"); // of input.bin, input.hex and standard input
    QTest::addColumn<QString>("inputFile");  // standard input from this file instead
    QTest::addColumn<QString>("message");

    const QByteArray none;
    QTest::newRow("program, an empty file")
        << QStringList{"program", "@input.bin"} << none << "" << "input.bin is empty: there is nothing to program";
    QTest::newRow("verify, an empty file")
        << QStringList{"verify", "@input.bin"} << none << "" << "input.bin is empty: there is nothing to verify";
    QTest::newRow("program -, an empty pipe")
        << QStringList{"program", "-"} << none << "" << "standard input is empty: there is nothing to program";
    QTest::newRow("program, only an end record")
        << QStringList{"program", "@input.hex"} << QByteArray(":00000001FF\r\n") << ""
        << "input.hex has no data record: there is nothing to program (--allow-empty";
    QTest::newRow("program /dev/zero")
        << QStringList{"program", "/dev/zero"} << none << "" << "/dev/zero holds more than the chip's 256 bytes";
    QTest::newRow("program - from /dev/zero")
        << QStringList{"program", "-"} << none << "/dev/zero" << "standard input holds more than the chip's 256 bytes";
    QTest::newRow("verify /dev/zero as HEX")
        << QStringList{"--format", "hex", "verify", "/dev/zero"} << none << ""
        << "/dev/zero holds more than 8192 bytes, more than an Intel HEX file of the chip's 256 bytes needs";
    QTest::newRow("a file one byte larger than the chip")
        << QStringList{"program", "@input.bin"} << QByteArray(k24C02 + 1, 'x') << ""
        << "input.bin holds 257 bytes, more than the chip's 256";
    // Damaged records name their line.
    QTest::newRow("record type 06")
        << QStringList{"program", "@input.hex"} << QByteArray(":020010061122B5\r\n:00000001FF\r\n") << ""
        << "input.hex:1: record type 06 is not an Intel HEX record type (00 to 05)";
    QTest::newRow("an end record with data")
        << QStringList{"program", "@input.hex"} << QByteArray(":01001000559A\r\n:020000011122CA\r\n") << ""
        << "input.hex:2: the end record carries 2 data bytes; an end record carries none";
}

// Refused before any box starts: status 2, the chip as it was, no file.
void TestCliEdges::inputRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, content);
    QFETCH(QString, inputFile);
    QFETCH(QString, message);
    const QByteArray chip = chipMemory(pattern(k24C02, 5));
    QVERIFY(writeFile(path("chip.bin"), chip));
    QVERIFY(writeFile(path("input.bin"), content));
    QVERIFY(writeFile(path("input.hex"), content));

    CliChild cli;
    if (!inputFile.isEmpty())
        cli.process.setStandardInputFile(inputFile);
    cli.start(QStringList{"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02"} + inFolder(arguments),
              config(), inputFile.isEmpty() ? content : QByteArray());
    const CliResult run = cli.finish(60000);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readFile(path("chip.bin")), chip);
}

// Said outright, empty means all 0xFF.
void TestCliEdges::emptyInputAllowed()
{
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(k24C02, 5))));
    QVERIFY(writeFile(path("empty.bin"), {}));
    const CliResult run = runCli({"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "--allow-empty",
                                  "--json", "program", path("empty.bin")},
                                 config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(readFile(path("chip.bin")).left(k24C02), QByteArray(k24C02, char(0xFF)));
}

void TestCliEdges::namedPipeNobodyReads_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("read into it") << QStringList{"read", "@out.fifo"};
    QTest::newRow("a backup into it") << QStringList{"--backup", "@out.fifo", "program", "@image.bin"};
}

// The run waits for a reader where it says so, and the one SIGTERM that
// timeout or a service manager sends ends the wait and the run.
void TestCliEdges::namedPipeNobodyReads()
{
    QFETCH(QStringList, arguments);
    QVERIFY(makeFifo(path("out.fifo")));
    QVERIFY(writeFile(path("image.bin"), pattern(k24C02, 1)));
    CliChild cli;
    cli.start(QStringList{"--sim", "--chip", "24C02", "--json"} + inFolder(arguments), config());
    QVERIFY(errorShows(cli, path("out.fifo") + " is a named pipe: waiting up to 30 s for a program to read it"));
    QVERIFY(::kill(static_cast<pid_t>(cli.process.processId()), SIGTERM) == 0);

    const CliResult run = cli.finish(20000);
    QCOMPARE(run.status, 128 + SIGTERM);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("error"));
    QCOMPARE(box["reason"].toString(), QStringLiteral("file-not-written"));
}

// A box that does not answer keeps the run waiting up to 10 s: the first
// Ctrl-C says at once what happens now.
void TestCliEdges::firstSignalSaysWhatHappens()
{
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--fault", "silence", "--fault-at", "1"}));
    CliChild cli;
    cli.start({"--port", sim.link, "--chip", "24C02", "--progress", "read", path("dump.bin")}, config());
    QVERIFY(errorShows(cli, "read 0% 0/256 B"));
    QVERIFY(::kill(static_cast<pid_t>(cli.process.processId()), SIGINT) == 0);
    QVERIFY(errorShows(cli, "stopping after the exchange under way; a second Ctrl-C stops now"));
    QCOMPARE(cli.process.state(), QProcess::Running); // the watchdog has not given up yet
    QCOMPARE(cli.finish().status, 128 + SIGINT);
}

// A port path relative to the current folder is opened there, as `ports`
// finds it.
void TestCliEdges::relativePortPath()
{
    QVERIFY(QDir(folder()).mkdir("t1"));
    SimProcess sim;
    QVERIFY(sim.start(path("t1/box")));
    CliChild ports;
    ports.process.setWorkingDirectory(folder());
    ports.start({"ports", "--port", "t1/box"}, config());
    const CliResult found = ports.finish();
    QVERIFY2(found.status == 0, found.out.constData());

    CliChild read;
    read.process.setWorkingDirectory(folder());
    read.start({"--port", "t1/box", "--chip", "24C02", "--json", "read", "dump.bin"}, config());
    const CliResult run = read.finish();
    QVERIFY2(run.status == 0, run.out.constData());
    QCOMPARE(run.onlyBox()["device"].toString(), path("t1/box"));
    QCOMPARE(readFile(path("dump.bin")), QByteArray(k24C02, char(0xFF)));
}

void TestCliEdges::readTwiceCatchesAStaleReply_data()
{
    QTest::addColumn<QStringList>("sim"); // the box's fault
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QList<int>>("differing");
    QTest::newRow("an honest line: both reads agree") << QStringList{} << 0 << "done" << QList<int>{};
    // Block 4 (request 5) gets block 3's reply again: bytes 32..39 of the
    // first read are those of 24..31.
    QList<int> block4;
    for (int at = 32; at < 40; ++at)
        block4 << at;
    QTest::newRow("one stale reply in the first read")
        << QStringList{"--fault", "stale", "--fault-at", "5"} << 4 << "reads-differ" << block4;
}

// read --verify reads the chip twice; a difference fails the read with the
// addresses, and nothing is saved.
void TestCliEdges::readTwiceCatchesAStaleReply()
{
    QFETCH(QStringList, sim);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QList<int>, differing);
    const QByteArray chip = pattern(k24C02, 7);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(chip)));
    SimProcess box;
    QVERIFY(box.start(path("box"), QStringList{"--memory", path("chip.bin")} + sim));

    const CliResult run = runCli({"--port", box.link, "--chip", "24C02", "--json", "read", "--verify",
                                  path("dump.bin")},
                                 config());
    QCOMPARE(run.status, status);
    const QJsonObject report = run.onlyBox();
    QCOMPARE(report["reason"].toString(), reason);
    QList<int> listed;
    for (const QJsonValue &mismatch : report["mismatches"]["listed"].toArray())
        listed << mismatch.toObject()["address"].toInt();
    QCOMPARE(listed, differing);
    if (status == 0) {
        QCOMPARE(messageOf(report), QStringLiteral("reading chip data finished / a second read gave the same bytes"));
        QCOMPARE(readFile(path("dump.bin")), chip);
    }
    else
        QVERIFY(!QFileInfo::exists(path("dump.bin")));
}

// A backup that cannot be written ends the run with that reason, before the
// chip is touched.
void TestCliEdges::failedBackupSaysWhy()
{
    const QByteArray chip = chipMemory(pattern(k24C02, 2));
    QVERIFY(writeFile(path("chip.bin"), chip));
    QVERIFY(writeFile(path("image.bin"), pattern(k24C02, 4)));
    const CliResult run = runCli({"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "--json", "--backup",
                                  "/dev/full", "program", path("image.bin")},
                                 config());
    QCOMPARE(run.status, 2);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("error"));
    QCOMPARE(box["reason"].toString(), QStringLiteral("file-not-written"));
    QVERIFY2(messageOf(box).contains("cannot write the backup /dev/full: No space left on device"),
             run.out.constData());
    QCOMPARE(readFile(path("chip.bin")), chip);
}

QTEST_GUILESS_MAIN(TestCliEdges)
#include "tst_cliedges.moc"
