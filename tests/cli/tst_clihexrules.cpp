// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli and the rules of its files and of its verify, as a user meets
// them: a chip's own dump loads again whatever its first byte, Intel HEX
// records are held to their lengths, records that give an address two
// different bytes warn (or, with --strict-hex, refuse the file), and a
// verify reads a differing block again before it blames the chip. Each
// runs the real program against zazovod-sim.

#include "CliProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

class TestCliHexRules : public CliTestCase {
    Q_OBJECT
private slots:
    void init() { renewFolder(); }
    void ownDumpLoadsAgain_data();
    void ownDumpLoadsAgain();
    void valueRecordsOfAnotherLength_data();
    void valueRecordsOfAnotherLength();
    void recordsThatContradict_data();
    void recordsThatContradict();
    void verifyReadsDifferingBlocksAgain_data();
    void verifyReadsDifferingBlocksAgain();
};

namespace {
constexpr int k24C02 = 256;
constexpr int k24C128 = 16384;

// One Intel HEX record, its checksum computed.
QByteArray record(int type, int address, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    int sum = 0;
    for (const char byte : bytes)
        sum += quint8(byte);
    bytes.append(char(-sum & 0xFF));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

const QByteArray kEnd = ":00000001FF\r\n";

// A chip whose first byte is ':', as one chip in 256 is: its dump looks
// like the start of a HEX record and is none.
QByteArray colonChip()
{
    QByteArray chip = pattern(k24C02, 11);
    chip[0] = ':';
    chip[1] = '1';
    chip[2] = '0';
    return chip;
}

// Made like optiboot_atmega168.hex: 34 lines of code up to 0x3FFF (the
// last two bytes 90 83 on line 34), and on line 35 a record that writes
// 04 04 over them. `lastRecord`: what line 35 writes at 0x3FFE.
QByteArray bootloaderHex(const QByteArray &lastRecord)
{
    QByteArray text;
    for (int line = 1; line <= 34; ++line) {
        const int address = 0x3FF0 - (34 - line) * 16;
        QByteArray data = pattern(16, line);
        if (line == 34)
            data.replace(14, 2, QByteArray::fromHex("9083"));
        text += record(0x00, address, data);
    }
    return text + record(0x00, 0x3FFE, lastRecord) + kEnd;
}

// The block-read requests the simulator took, by block number.
QList<int> blocksRead(const QString &log)
{
    QList<int> blocks;
    for (const QByteArray &line : readFile(log).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 4 && words[0] == "block-read")
            blocks << ((words[2].toInt(nullptr, 16) << 8 | words[3].toInt(nullptr, 16)) / 8);
    }
    return blocks;
}

QStringList warningKeys(const QJsonObject &box)
{
    QStringList keys;
    for (const QJsonValue &warning : box["warnings"].toArray())
        keys << warning["key"].toString();
    return keys;
}
} // namespace

void TestCliHexRules::ownDumpLoadsAgain_data()
{
    QTest::addColumn<QString>("name");    // what read saves the chip as
    QTest::addColumn<bool>("hexText");    // read writes Intel HEX there
    QTest::addColumn<QString>("command"); // then this command with it
    QTest::addColumn<bool>("piped");      // on standard input (-)

    QTest::newRow("dump.bin, verify") << "dump.bin" << false << "verify" << false;
    QTest::newRow("dump.bin, program") << "dump.bin" << false << "program" << false;
    QTest::newRow("dump.bin, verify -") << "dump.bin" << false << "verify" << true;
    QTest::newRow("dump.bin, program -") << "dump.bin" << false << "program" << true;
    QTest::newRow("dump without extension, verify") << "dump" << false << "verify" << false;
    QTest::newRow("dump.eep, verify") << "dump.eep" << true << "verify" << false;
    QTest::newRow("dump.ihex, program") << "dump.ihex" << true << "program" << false;
    QTest::newRow("dump.ihx, program -") << "dump.ihx" << true << "program" << true;
}

// What read saved, verify and program take back as the chip's bytes, also
// from standard input: a dump whose first byte is ':' is no damaged HEX file.
void TestCliHexRules::ownDumpLoadsAgain()
{
    QFETCH(QString, name);
    QFETCH(bool, hexText);
    QFETCH(QString, command);
    QFETCH(bool, piped);
    const QByteArray chip = colonChip();
    QVERIFY(writeFile(path("chip.bin"), chipMemory(chip)));
    {
        SimProcess box;
        QVERIFY(box.start(path("box"), {"--memory", path("chip.bin")}));
        const CliResult read = runCli({"--port", box.link, "--chip", "24C02", "read", path(name)}, config());
        QVERIFY2(read.status == 0, qPrintable(read.text() + read.err));
    }
    const QByteArray dump = readFile(path(name));
    QCOMPARE(dump.startsWith(":10000000"), hexText);
    if (!hexText)
        QCOMPARE(dump, chip);

    // A program goes to a chip that holds something else.
    const bool programs = command == QLatin1String("program");
    QVERIFY(writeFile(path("other.bin"), chipMemory(programs ? pattern(k24C02, 3) : chip)));
    SimProcess box;
    QVERIFY(box.start(path("box2"), {"--memory", path("other.bin")}));
    const QStringList arguments{"--port", box.link, "--chip", "24C02", "--json", command, piped ? "-" : path(name)};
    const CliResult run = piped ? runCliWithInput(arguments, config(), dump) : runCli(arguments, config());
    QVERIFY2(run.status == 0, qPrintable(run.text() + run.err));
    const QJsonObject report = run.onlyBox();
    QCOMPARE(report["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(report["file_size"].toInt(), dump.size());
    box.stop();
    QCOMPARE(readFile(path("other.bin")).left(k24C02).toHex(' '), chip.toHex(' '));
}

void TestCliHexRules::valueRecordsOfAnotherLength_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message"); // after "firmware.hex:"

    const QByteArray data = record(0x00, 0x10, QByteArray::fromHex("DEADBEEF"));
    QTest::newRow("type 04 with 3 bytes") << record(0x04, 0, QByteArray::fromHex("000001")) + data + kEnd
                                          << "1: a record of type 04 carries 2 data bytes, this one 3";
    QTest::newRow("type 05 with 8 bytes") << data + record(0x05, 0, QByteArray::fromHex("0000000000001234")) + kEnd
                                          << "2: a record of type 05 carries 4 data bytes, this one 8";
    QTest::newRow("type 02 with 1 byte") << record(0x02, 0, QByteArray::fromHex("01")) + data + kEnd
                                         << "1: a record of type 02 carries 2 data bytes, this one 1";
    QTest::newRow("type 03 with 2 bytes") << data + data + record(0x03, 0, QByteArray::fromHex("1234")) + kEnd
                                          << "3: a record of type 03 carries 4 data bytes, this one 2";
}

// An address or start record of another length than its type's is a
// damaged record: the file is refused with its line, and the box is not
// asked anything.
void TestCliHexRules::valueRecordsOfAnotherLength()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const QByteArray chip = chipMemory(pattern(k24C02, 5));
    QVERIFY(writeFile(path("chip.bin"), chip));
    QVERIFY(writeFile(path("firmware.hex"), text));
    SimProcess box;
    QVERIFY(box.start(path("box"), {"--memory", path("chip.bin"), "--requests", path("requests.log")}));

    const CliResult run = runCli({"--port", box.link, "--chip", "24C02", "program", path("firmware.hex")}, config());
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(path("firmware.hex") + u':' + message
                              + QStringLiteral("; a damaged HEX file is not loaded")),
             qPrintable(run.err));
    const CliResult json =
        runCli({"--port", box.link, "--chip", "24C02", "--json", "verify", path("firmware.hex")}, config());
    QCOMPARE(json.status, 2);
    QCOMPARE(json.error()["reason"].toString(), QStringLiteral("file-refused"));
    QVERIFY(json.error()["message"].toString().contains(message));
    box.stop();
    QVERIFY(readFile(path("requests.log")).isEmpty());
    QCOMPARE(readFile(path("chip.bin")), chip);
}

void TestCliHexRules::recordsThatContradict_data()
{
    QTest::addColumn<QByteArray>("lastRecord"); // what line 35 writes at 0x3FFE
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");   // on standard error; empty: no warning nor refusal
    QTest::addColumn<QString>("reason"); // JSON: the refusal's reason; empty: the run goes on

    const QByteArray over = QByteArray::fromHex("0404");
    const QByteArray same = QByteArray::fromHex("9083");
    const QString warning = QStringLiteral(
        "warning: the file gives 2 addresses two different bytes: the first is 0x3FFE, 0x90 on line 34, 0x04 on "
        "line 35; the later records' bytes are loaded");
    const QString refusal = QStringLiteral(
        "boot.hex: the file gives 2 addresses two different bytes: the first is 0x3FFE, 0x90 on line 34, 0x04 on "
        "line 35; with --strict-hex such a file is not loaded");
    QTest::newRow("program: a warning") << over << QStringList{"program"} << 0 << warning << "";
    QTest::newRow("program -q: the warning stays") << over << QStringList{"-q", "program"} << 0 << warning << "";
    QTest::newRow("verify: a warning") << over << QStringList{"verify"} << 1 << warning << "";
    QTest::newRow("--strict-hex program: refused")
        << over << QStringList{"--strict-hex", "program"} << 2 << refusal << "hex-overlap";
    QTest::newRow("--strict-hex -q verify: refused")
        << over << QStringList{"--strict-hex", "-q", "verify"} << 2 << refusal << "hex-overlap";
    QTest::newRow("the same bytes again: nothing said") << same << QStringList{"program"} << 0 << ""
                                                        << "";
    QTest::newRow("the same bytes again, --strict-hex: programmed")
        << same << QStringList{"--strict-hex", "program"} << 0 << ""
        << "";
}

// Records that give an address another byte than an earlier record load as
// the later one says, with a warning that --quiet keeps, in the text and in
// JSON; --strict-hex refuses the file before the chip is touched; a record
// that repeats the same bytes is no contradiction.
void TestCliHexRules::recordsThatContradict()
{
    QFETCH(QByteArray, lastRecord);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, reason);
    const QByteArray hex = bootloaderHex(lastRecord);
    QVERIFY(writeFile(path("boot.hex"), hex));
    const QByteArray before = chipMemory(QByteArray(k24C128, '\0'));
    const QStringList sim{"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C128"};
    const QString file = QStringLiteral("boot.hex");
    const bool refused = !reason.isEmpty();
    const bool programs = options.contains(QStringLiteral("program"));

    // As text, and as JSON.
    for (const bool json : {false, true}) {
        QVERIFY(writeFile(path("chip.bin"), before));
        CliChild cli;
        cli.process.setWorkingDirectory(folder());
        cli.start(sim + (json ? QStringList{"--json"} : QStringList{}) + options + QStringList{file}, config());
        const CliResult run = cli.finish();
        QCOMPARE(run.status, status);
        if (said.isEmpty())
            QVERIFY2(!run.err.contains(QStringLiteral("two different bytes")), qPrintable(run.err));
        else
            QVERIFY2(run.err.contains(said), qPrintable(run.err));
        if (json && refused) {
            QCOMPARE(run.error()["reason"].toString(), reason);
            QCOMPARE(run.error()["message"].toString(), said);
            QVERIFY(run.json().isEmpty());
        } else if (json) {
            const QJsonObject box = run.onlyBox();
            QCOMPARE(warningKeys(box), said.isEmpty() ? QStringList{} : QStringList{"hex-overlap"});
            if (!said.isEmpty())
                QCOMPARE(QStringLiteral("warning: ") + box["warnings"][0]["message"].toString(), said);
        } else if (!refused && !options.contains(QStringLiteral("-q"))) {
            QCOMPARE(run.text().contains(said.isEmpty() ? QStringLiteral("two different bytes") : said),
                     !said.isEmpty());
        }
        // The later record's bytes are what a program writes.
        const QByteArray chip = readFile(path("chip.bin"));
        if (refused || !programs)
            QCOMPARE(chip, before);
        else
            QCOMPARE(chip.mid(0x3FFE, 2).toHex(), lastRecord.toHex());
    }
}

void TestCliHexRules::verifyReadsDifferingBlocksAgain_data()
{
    QTest::addColumn<QByteArray>("file");   // the file verified; the chip holds pattern(256, 7)
    QTest::addColumn<QStringList>("fault"); // the box's
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("mismatches");   // the total; -1: none listed (the chip is not judged)
    QTest::addColumn<QList<int>>("again"); // the blocks read once more after the verify's pass

    const QByteArray equal = pattern(k24C02, 7);
    QByteArray other = equal;
    other[100] = char(other[100] ^ 0x01); // block 12
    other[101] = char(other[101] ^ 0x10);
    other[200] = char(other[200] ^ 0x80); // block 25
    const QStringList honest;
    // The verify's requests: request 5 is block 4's, 33 the first read
    // again; a program sends 35 requests before its verify.
    QTest::newRow("equal: nothing is read again") << equal << honest << "verify" << 0 << "done" << 0 << QList<int>{};
    QTest::newRow("equal, a stale reply: the line, not the chip")
        << equal << QStringList{"--fault", "stale", "--fault-at", "5"} << "verify" << 4 << "line-unsteady" << -1
        << QList<int>{4};
    QTest::newRow("another chip: a mismatch, counted once")
        << other << honest << "verify" << 1 << "mismatch" << 3 << QList<int>{12, 25};
    QTest::newRow("another chip, a stale reply when read again: the line")
        << other << QStringList{"--fault", "stale", "--fault-at", "33"} << "verify" << 4 << "line-unsteady" << -1
        << QList<int>{12};
    QTest::newRow("program, a stale reply in its verify: the line")
        << equal << QStringList{"--fault", "stale", "--fault-at", "40"} << "program" << 4 << "line-unsteady" << -1
        << QList<int>{4};
}

// One late or repeated block reply makes a block differ; it is read again
// before the chip is blamed, and reads otherwise: a line fault (status 4).
// A chip that really differs reads the same twice: a mismatch with the right
// count. A verify that finds nothing reads nothing again.
void TestCliHexRules::verifyReadsDifferingBlocksAgain()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, fault);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(int, mismatches);
    QFETCH(QList<int>, again);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(k24C02, 7))));
    QVERIFY(writeFile(path("file.bin"), file));
    SimProcess box;
    QVERIFY(
        box.start(path("box"), QStringList{"--memory", path("chip.bin"), "--requests", path("requests.log")} + fault));

    const CliResult run =
        runCli({"--port", box.link, "--chip", "24C02", "--json", command, path("file.bin")}, config());
    QCOMPARE(run.status, status);
    const QJsonObject report = run.onlyBox();
    QCOMPARE(report["reason"].toString(), reason);
    if (mismatches < 0)
        QVERIFY(report["mismatches"].isNull());
    else
        QCOMPARE(report["mismatches"]["total"].toInt(), mismatches);
    box.stop();

    // The verify's pass over every block, then the blocks read again.
    const QList<int> blocks = blocksRead(path("requests.log"));
    QList<int> expected;
    for (int block = 0; block < k24C02 / 8; ++block)
        expected << block;
    QCOMPARE(blocks, expected + again);
}

QTEST_GUILESS_MAIN(TestCliHexRules)
#include "tst_clihexrules.moc"
