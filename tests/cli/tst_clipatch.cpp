// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli with an Intel HEX file that defines only a part of the chip,
// as a user runs it: program changes only the file's bytes and writes only
// the pages they touch, verify compares only those bytes; --pad fills the
// gaps instead. Also how the input's format is chosen (name, content,
// --format), the S-record names that are refused, and what erase --backup
// reports.

#include "CliProcess.h"

#include "texts/Texts.h"
#include "image/HexWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QTest>

class TestCliPatch : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void patchOnThePacedBox();
    void programPatch_data();
    void programPatch();
    void verifyPatch_data();
    void verifyPatch();
    void formatByNameAndContent_data();
    void formatByNameAndContent();
    void sRecordNamesRefused_data();
    void sRecordNamesRefused();
    void formatOptionReadsAnSRecordName();
    void readFileProgramsBackTheSameBytes_data();
    void readFileProgramsBackTheSameBytes();
    void damagedHexNameRefused_data();
    void damagedHexNameRefused();
    void eraseBackupReportsTheErasedChip_data();
    void eraseBackupReportsTheErasedChip();

private:
    // Runs zazovod-cli against a simulated box inside it, whose chip is the
    // memory file "chip.bin".
    CliResult runOnSim(const QString &chip, const QStringList &arguments) const
    {
        return runCli(QStringList{"--sim", "--sim-memory", path("chip.bin"), "--chip", chip} + inFolder(arguments),
                      config());
    }
};

namespace {
constexpr int k64K = 65536;

// Intel HEX text of `bytes` at `address` (all of them below 64 KiB), 16
// bytes a record, and the end record; the checksums worked out here.
QByteArray hexAt(int address, const QByteArray &bytes)
{
    QByteArray text;
    for (int at = 0; at < bytes.size(); at += 16) {
        const QByteArray chunk = bytes.mid(at, 16);
        const int where = address + at;
        QByteArray record;
        record.append(char(chunk.size())).append(char(where >> 8)).append(char(where & 0xFF)).append('\0');
        record.append(chunk);
        int sum = 0;
        for (char c : record)
            sum += quint8(c);
        record.append(char(-sum & 0xFF));
        text += ':' + record.toHex().toUpper() + '\n';
    }
    return text + ":00000001FF\n";
}

QByteArray replaced(QByteArray memory, int at, const QByteArray &bytes)
{
    memory.replace(at, bytes.size(), bytes);
    return memory;
}

QString english(TextKey key)
{
    return Text(key, Language::English);
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The simulated chip before each run: no byte of it is 0xFF.
const QByteArray kBefore = pattern(k64K, 5);
const QByteArray kPatch = QByteArray::fromHex("DEADBEEF");
constexpr int kPatchAt = 0x1234;
} // namespace

void TestCliPatch::init()
{
    renewFolder();
}

// Four bytes into a 24C512 on the paced box, with the settling waits, as a
// user meets it. The box fails its 67th request: the program's 50 (16 block
// reads of the page, a page request, 16 data packs, the closing request, 16
// block reads back) and the verify's 16 come before it, so a run that read
// or wrote more than the touched page would fail.
void TestCliPatch::patchOnThePacedBox()
{
    QVERIFY(writeFile(path("chip.bin"), kBefore));
    QVERIFY(writeFile(path("patch.hex"), hexAt(kPatchAt, kPatch)));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--paced", "--page-write-time", "5", "--memory", path("chip.bin"), "--fault",
                                    "error-code", "--fault-at", "67"}));

    const CliResult program =
        runCli({"--chip", "24C512", "--port", sim.link, "--json", "program", path("patch.hex")}, config());
    QVERIFY2(program.status == 0, qPrintable(program.text() + program.err));
    const QJsonObject written = program.onlyBox();
    QCOMPARE(written["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(written["pages_written"].toInt(), 1);
    QCOMPARE(written["pages_total"].toInt(), 512);
    QCOMPARE(written["file_defines"].toInt(), 4);
    QCOMPARE(written["message"].toString(), english(TextKey::SReadDone) + " / " + english(TextKey::SWriteDone)
                                                + " / " + english(TextKey::SVerifyOk));

    const CliResult verify =
        runCli({"--chip", "24C512", "--port", sim.link, "--json", "verify", path("patch.hex")}, config());
    QVERIFY2(verify.status == 0, qPrintable(verify.text() + verify.err));
    const QJsonObject compared = verify.onlyBox();
    QCOMPARE(compared["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(compared["file_defines"].toInt(), 4);
    QCOMPARE(compared["mismatches"]["listed"].toArray().size(), 0);

    sim.stop();
    QCOMPARE(readFile(path("chip.bin")), replaced(kBefore, kPatchAt, kPatch));
}

void TestCliPatch::programPatch_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pages");   // written
    QTest::addColumn<bool>("padded"); // the rest of the chip 0xFF afterwards

    QTest::newRow("two pages of a 24C02") << "24C02" << 256 << 0x7E << QByteArray::fromHex("01020304")
                                          << QStringList{} << 2 << false;
    QTest::newRow("two pages of a 24C512") << "24C512" << k64K << 0x7FFE << QByteArray::fromHex("01020304")
                                           << QStringList{} << 2 << false;
    QTest::newRow("the last page of a 24C512") << "24C512" << k64K << 0xFFFC << kPatch << QStringList{} << 1 << false;
    QTest::newRow("the bytes the chip holds") << "24C512" << k64K << kPatchAt << kBefore.mid(kPatchAt, 4)
                                              << QStringList{} << 0 << false;
    QTest::newRow("one of four bytes differs")
        << "24C02" << 256 << 0x10 << replaced(kBefore.mid(0x10, 4), 2, "\x7F") << QStringList{} << 1 << false;
    QTest::newRow("a 25040 (SPI)") << "25040" << 512 << 0x17F << QByteArray::fromHex("0102") << QStringList{} << 2
                                   << false;
    QTest::newRow("a 93C46x16 (MicroWire)") << "93C46x16" << 128 << 0x40 << kPatch << QStringList{} << 1 << false;
    QTest::newRow("--merge, as without it") << "24C02" << 256 << 0x7E << QByteArray::fromHex("01020304")
                                            << QStringList{"--merge"} << 2 << false;
    QTest::newRow("--only-changed") << "24C512" << k64K << kPatchAt << kPatch << QStringList{"--only-changed"} << 1
                                    << false;
    QTest::newRow("--backup: the whole chip read first")
        << "24C512" << k64K << kPatchAt << kPatch << QStringList{"--backup", "@backup.bin"} << 1 << false;
    QTest::newRow("--pad: the whole 24C512") << "24C512" << k64K << kPatchAt << kPatch << QStringList{"--pad"} << 512
                                             << true;
    QTest::newRow("--pad: the whole 24C02") << "24C02" << 256 << 0x7E << QByteArray::fromHex("01020304")
                                            << QStringList{"--pad"} << 2 << true;
}

// The chip afterwards holds the file's bytes and, unless padded, all its
// own others; the report counts the pages written and the bytes the file
// defines.
void TestCliPatch::programPatch()
{
    QFETCH(QString, chip);
    QFETCH(int, size);
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, options);
    QFETCH(int, pages);
    QFETCH(bool, padded);
    QVERIFY(writeFile(path("chip.bin"), kBefore));
    QVERIFY(writeFile(path("patch.hex"), hexAt(at, bytes)));

    const CliResult run = runOnSim(chip, QStringList{"--json", "program", "@patch.hex"} + options);
    QVERIFY2(run.status == 0, qPrintable(run.text() + run.err));
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(box["pages_written"].toInt(), pages);
    if (!padded)
        QCOMPARE(box["file_defines"].toInt(), bytes.size());
    // What was written was read back; nothing written, nothing to read back.
    if (pages > 0)
        QVERIFY2(box["message"].toString().endsWith(english(TextKey::SVerifyOk)),
                 qPrintable(box["message"].toString()));
    else
        QCOMPARE(box["message"].toString(), english(TextKey::SReadDone));

    const QByteArray rest = padded ? QByteArray(size, char(0xFF)) + kBefore.mid(size) : kBefore;
    QCOMPARE(readFile(path("chip.bin")), replaced(rest, at, bytes));
    if (options.contains("--backup"))
        QCOMPARE(readFile(path("backup.bin")), kBefore.left(size));
}

void TestCliPatch::verifyPatch_data()
{
    QTest::addColumn<QList<int>>("spoilt"); // addresses where the chip differs from the patched chip
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("listed"); // the mismatches' addresses, in order

    QTest::newRow("the chip as patched") << QList<int>{} << 0 << QList<int>{};
    QTest::newRow("a byte after the file's, in its page") << QList<int>{kPatchAt + 4} << 0 << QList<int>{};
    QTest::newRow("a byte before the file's, in its block") << QList<int>{kPatchAt - 1} << 0 << QList<int>{};
    QTest::newRow("bytes in other pages") << QList<int>{0, 0x8000, 0xFFFF} << 0 << QList<int>{};
    QTest::newRow("a byte the file defines") << QList<int>{kPatchAt + 1} << 1 << QList<int>{kPatchAt + 1};
    QTest::newRow("the file's first and last, and one it does not define")
        << QList<int>{kPatchAt, kPatchAt + 3, kPatchAt + 5} << 1 << QList<int>{kPatchAt, kPatchAt + 3};
}

// A patch says nothing of the chip's other bytes: only a difference in one
// of its own fails the verify, and each such is listed with the file's byte
// and the chip's.
void TestCliPatch::verifyPatch()
{
    QFETCH(QList<int>, spoilt);
    QFETCH(int, status);
    QFETCH(QList<int>, listed);
    QByteArray memory = replaced(kBefore, kPatchAt, kPatch);
    for (int at : spoilt)
        memory[at] = char(memory[at] ^ 0x5A);
    QVERIFY(writeFile(path("chip.bin"), memory));
    QVERIFY(writeFile(path("patch.hex"), hexAt(kPatchAt, kPatch)));

    const CliResult run = runOnSim("24C512", {"--json", "verify", "@patch.hex"});
    QCOMPARE(run.status, status);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), status == 0 ? QStringLiteral("ok") : QStringLiteral("mismatch"));
    QCOMPARE(box["file_defines"].toInt(), 4);
    const QJsonArray mismatches = box["mismatches"]["listed"].toArray();
    QCOMPARE(mismatches.size(), listed.size());
    for (int i = 0; i < listed.size(); ++i) {
        const QJsonObject mismatch = mismatches[i].toObject();
        QCOMPARE(mismatch["address"].toInt(), listed[i]);
        QCOMPARE(mismatch["expected"].toInt(), int(quint8(kPatch[listed[i] - kPatchAt])));
        QCOMPARE(mismatch["actual"].toInt(), int(quint8(memory[listed[i]])));
    }
    QCOMPARE(readFile(path("chip.bin")), memory);
}

void TestCliPatch::formatByNameAndContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("asHex"); // else the file's text itself is programmed

    QTest::newRow("firmware.ihx") << "firmware.ihx" << QStringList{} << true;
    QTest::newRow("FIRMWARE.HEX") << "FIRMWARE.HEX" << QStringList{} << true;
    QTest::newRow("firmware.bin holding HEX text") << "firmware.bin" << QStringList{} << false;
    QTest::newRow("firmware.eep") << "firmware.eep" << QStringList{} << true;
    QTest::newRow("firmware.ihex") << "firmware.ihex" << QStringList{} << true;
    QTest::newRow("firmware, no extension") << "firmware" << QStringList{} << true;
    QTest::newRow("firmware.bin, --format bin") << "firmware.bin" << QStringList{"--format", "bin"} << false;
    QTest::newRow("firmware.ihx, --format bin") << "firmware.ihx" << QStringList{"--format", "bin"} << false;
    QTest::newRow("firmware.bin, --format hex") << "firmware.bin" << QStringList{"--format", "hex"} << true;
}

// A file of HEX records is decoded whatever its name but .bin; a .bin name
// and --format bin program its text.
void TestCliPatch::formatByNameAndContent()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(bool, asHex);
    const QByteArray text = hexAt(0x12, kPatch);
    QVERIFY(writeFile(path("chip.bin"), kBefore));
    QVERIFY(writeFile(path(name), text));

    const CliResult run = runOnSim("24C02", QStringList{"--json", "program", "@" + name} + options);
    QVERIFY2(run.status == 0, qPrintable(run.text() + run.err));
    if (asHex) {
        QCOMPARE(run.onlyBox()["file_defines"].toInt(), 4);
        QCOMPARE(readFile(path("chip.bin")), replaced(kBefore, 0x12, kPatch));
    } else {
        // A raw file shorter than the chip: 0xFF after it, and a warning.
        QCOMPARE(run.onlyBox()["warnings"].toArray().size(), 1);
        const QByteArray chip = text + QByteArray(256 - text.size(), char(0xFF));
        QCOMPARE(readFile(path("chip.bin")), chip + kBefore.mid(256));
    }
}

void TestCliPatch::sRecordNamesRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // a part of standard error

    QTest::newRow("read out.srec") << QStringList{"read", "@out.srec"} << "out.srec: Motorola S-record files are not written";
    QTest::newRow("read OUT.S28") << QStringList{"read", "@OUT.S28"} << "OUT.S28: Motorola S-record files are not written";
    QTest::newRow("program x.s19") << QStringList{"program", "@x.s19"} << "x.s19: Motorola S-record files are not read";
    QTest::newRow("program x.mot") << QStringList{"program", "@x.mot"} << "x.mot: Motorola S-record files are not read";
    QTest::newRow("verify x.s37") << QStringList{"verify", "@x.s37"} << "x.s37: Motorola S-record files are not read";
    QTest::newRow("a backup named .srec")
        << QStringList{"--backup", "@b.srec", "program", "@patch.hex"} << "b.srec: Motorola S-record files are not written";
    // A HEX file without a data record gives nothing to program or compare.
    QTest::newRow("program, only the end record") << QStringList{"program", "@empty.hex"}
                                                   << "empty.hex has no data record: there is nothing to program";
    QTest::newRow("verify, only the end record") << QStringList{"verify", "@empty.hex"}
                                                 << "empty.hex has no data record: there is nothing to verify";
}

// Refused before the chip is touched: the chip is as it was and no file is
// written.
void TestCliPatch::sRecordNamesRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(writeFile(path("chip.bin"), kBefore));
    for (const char *name : {"x.s19", "x.mot", "x.s37", "patch.hex"})
        QVERIFY(writeFile(path(name), hexAt(0, kPatch)));
    QVERIFY(writeFile(path("empty.hex"), ":00000001FF\n"));
    const QStringList before = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const CliResult run = runOnSim("24C02", arguments);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readFile(path("chip.bin")), kBefore);
    QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// --format lifts the refusal: the file is read or written as it says.
void TestCliPatch::formatOptionReadsAnSRecordName()
{
    QVERIFY(writeFile(path("chip.bin"), kBefore));
    QVERIFY(writeFile(path("x.s19"), hexAt(0x20, kPatch)));

    const CliResult program = runOnSim("24C02", {"--format", "hex", "program", "@x.s19"});
    QVERIFY2(program.status == 0, qPrintable(program.text() + program.err));
    const QByteArray after = replaced(kBefore, 0x20, kPatch);
    QCOMPARE(readFile(path("chip.bin")), after);

    const CliResult read = runOnSim("24C02", {"--format", "hex", "read", "@out.srec"});
    QVERIFY2(read.status == 0, qPrintable(read.text() + read.err));
    QCOMPARE(readFile(path("out.srec")), intelHexText(reinterpret_cast<const std::uint8_t *>(after.constData()), 256));
}

void TestCliPatch::readFileProgramsBackTheSameBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hexText"); // read writes Intel HEX text
    QTest::newRow(".hex") << "out.hex" << true;
    QTest::newRow(".ihx") << "out.ihx" << true;
    QTest::newRow(".ihex") << "out.ihex" << true;
    QTest::newRow(".EEP") << "out.EEP" << true;
    QTest::newRow(".bin") << "out.bin" << false;
    QTest::newRow(".dat") << "out.dat" << false;
}

// What read saves under a name, program takes back as the same bytes.
void TestCliPatch::readFileProgramsBackTheSameBytes()
{
    QFETCH(QString, name);
    QFETCH(bool, hexText);
    QVERIFY(writeFile(path("chip.bin"), kBefore));
    const CliResult read = runOnSim("24C02", {"read", "@" + name});
    QVERIFY2(read.status == 0, qPrintable(read.text() + read.err));
    const QByteArray saved = readFile(path(name));
    QCOMPARE(saved.startsWith(':'), hexText);

    QVERIFY(writeFile(path("chip.bin"), QByteArray(k64K, '\x00')));
    const CliResult program = runOnSim("24C02", {"program", "@" + name});
    QVERIFY2(program.status == 0, qPrintable(program.text() + program.err));
    QCOMPARE(readFile(path("chip.bin")).left(256), kBefore.left(256));
}

void TestCliPatch::damagedHexNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".ihx") << "bad.ihx";
    QTest::newRow(".ihex") << "bad.ihex";
    QTest::newRow(".eep") << "bad.eep";
}

// A HEX name whose text is not whole HEX is refused with its line, never
// programmed as its text.
void TestCliPatch::damagedHexNameRefused()
{
    QFETCH(QString, name);
    QVERIFY(writeFile(path("chip.bin"), kBefore));
    QVERIFY(writeFile(path(name), ":0400100DEADBEEF\r\n:00000001FF\r\n"));
    const CliResult run = runOnSim("24C02", {"program", "@" + name});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(name + ":1: "), qPrintable(run.err));
    QCOMPARE(readFile(path("chip.bin")), kBefore);
}

void TestCliPatch::eraseBackupReportsTheErasedChip_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("crc32"); // of `size` bytes of 0xFF, as zlib's crc32 gives it

    QTest::newRow("93C46x8") << "93C46x8" << 128 << "652d544c";
    QTest::newRow("93C46x16") << "93C46x16" << 128 << "652d544c";
    QTest::newRow("93C06x8, 12 bytes") << "93C06x8" << 12 << "bb99ff8a";
}

// The report's digests are of the chip after the run, all 0xFF; the
// backup holds what it was.
void TestCliPatch::eraseBackupReportsTheErasedChip()
{
    QFETCH(QString, chip);
    QFETCH(int, size);
    QFETCH(QString, crc32);
    QVERIFY(writeFile(path("chip.bin"), kBefore));

    const CliResult run = runOnSim(chip, {"--json", "--backup", "@b.bin", "erase"});
    QVERIFY2(run.status == 0, qPrintable(run.text() + run.err));
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(box["bytes"].toInt(), size);
    QCOMPARE(box["sha256"].toString(), sha256(QByteArray(size, char(0xFF))));
    QCOMPARE(box["crc32"].toString(), crc32);
    QCOMPARE(readFile(path("b.bin")), kBefore.left(size));
    QCOMPARE(readFile(path("chip.bin")).left(size), QByteArray(size, char(0xFF)));
}

QTEST_GUILESS_MAIN(TestCliPatch)
#include "tst_clipatch.moc"
