// SPDX-License-Identifier: GPL-3.0-or-later
// The fields a production run writes into every chip, through zazovod-cli
// on simulated boxes: several fields in one pass, each with its own
// numbers; a MAC address that stays in its vendor block; fields that would
// replace the file's own data; BCD, a text prefix and checksums as the
// chip holds them; the numbers running out; and a job file.

#include "CliProcess.h"
#include "ProductionLog.h"
#include "StationOperator.h"

#include <QCryptographicHash>
#include <QTest>

class TestCliFields : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void jobSaysWhetherAChipMayBeNumberedAnew_data();
    void jobSaysWhetherAChipMayBeNumberedAnew();
    void severalFieldsInOnePass();
    void refusedBeforeAnyBox_data();
    void refusedBeforeAnyBox();
    void macStaysInItsVendorBlock();
    void fieldOverTheFilesData_data();
    void fieldOverTheFilesData();
    void writtenAsTheChipHoldsThem_data();
    void writtenAsTheChipHoldsThem();
    void warnsWhenFewNumbersAreLeft();
    void stopsBeforeAskingForAChipItCannotNumber();
    void gangWithFewerNumbersThanBoxes();
    void jobRunsAsWritten();
    void jobRefusals_data();
    void jobRefusals();

private:
    // One simulated box programming the blank image, its chip kept in chip.bin.
    QStringList blankRun(const QStringList &fields) const
    {
        // The simulated chip is kept from run to run: it is numbered anew.
        return QStringList{"--sim",        "--chip",         "24C02", "program",       path("blank.bin"),
                           "--sim-memory", path("chip.bin"), "--log", path("run.log"), "--renumber"}
               + fields;
    }
    // A job for the blank image; `extra` members are added or replace.
    void writeJob(const QString &name, const QJsonObject &extra = {}) const
    {
        QJsonObject job{
            {"command", "program"},
            {"chip", "24C02"},
            {"file", "blank.bin"},
            {"file_sha256", QString::fromLatin1(
                                QCryptographicHash::hash(readFile(path("blank.bin")), QCryptographicHash::Sha256).toHex())},
            {"fields", QJsonArray{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "sn.state"}, {"end", "1999"}},
                                  QJsonObject{{"field", "mac@0xFA:00-11-22-00-00-00"}, {"state", "mac.state"}}}},
            {"log", "run.log"},
        };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            job.insert(it.key(), it.value());
        QVERIFY(writeFile(path(name), QJsonDocument(job).toJson()));
    }
};

namespace {
QByteArray bytesAt(const QByteArray &memory, int address, int count)
{
    return memory.mid(address, count).toHex().toUpper();
}
} // namespace

void TestCliFields::init()
{
    renewFolder();
    QVERIFY(writeFile(path("blank.bin"), QByteArray(256, char(0xFF))));
}

// A serial number, a MAC address and a CRC-16 over both in one pass: each
// numbered field takes its own numbers from its own state file, the chip
// holds all three, and one log line per chip carries every field.
void TestCliFields::severalFieldsInOnePass()
{
    const CliResult run = runCli(
        blankRun({"--serial", "dec8@0x10:1000", "--serial-state", path("sn.state"), "--serial",
                  "mac@0xFA:00-11-22-00-00-10+2", "--serial-state", path("mac.state"), "--serial-end",
                  "00-11-22-00-00-20", "--serial", "crc16@0x7E:0x00-0x7D,name=block_crc", "--repeat-count", "2",
                  "--json"}),
        config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The report names every field of the last chip too.
    const QJsonArray reported = run.json().last()["serial"]["fields"].toArray();
    QCOMPARE(reported.size(), 3);
    QCOMPARE(reported[1]["name"].toString(), QStringLiteral("mac"));
    QCOMPARE(reported[1]["text"].toString(), QStringLiteral("00-11-22-00-00-12"));
    QCOMPARE(reported[1]["value"].toString(), QString::number(0x001122000012LL));
    QCOMPARE(readFile(path("sn.state")), QByteArray("1002\n"));
    QCOMPARE(readFile(path("mac.state")), QByteArray::number(0x001122000014LL) + '\n');

    const QByteArray chip = readFile(path("chip.bin"));
    QCOMPARE(chip.mid(0x10, 8), QByteArray("00001001"));
    QCOMPARE(bytesAt(chip, 0xFA, 6), QByteArray("001122000012"));

    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 2);
    const QJsonObject last = lines[1];
    QCOMPARE(last["serial"].toString(), QStringLiteral("00001001"));
    QCOMPARE(last["serial_value"].toInteger(), 1001);
    const QJsonArray fields = last["fields"].toArray();
    QCOMPARE(fields.size(), 3);
    QStringList seen;
    for (const QJsonValue &field : fields)
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(field["name"].toString(), field["format"].toString())
                    .arg(field["address"].toInt())
                    .arg(field["text"].toString());
    const QString crc = QString::fromLatin1(bytesAt(chip, 0x7E, 2));
    QCOMPARE(seen, (QStringList{"serial dec8 16 00001001", "mac mac 250 00-11-22-00-00-12",
                                QStringLiteral("block_crc crc16 126 %1").arg(crc)}));
    QCOMPARE(fields[2]["value"].toInteger(), crc.toLongLong(nullptr, 16));
    QVERIFY(crc != QStringLiteral("FFFF"));

    // One chip more, with the text report: its line names the MAC address too.
    const CliResult text = runCli(
        blankRun({"--serial", "dec8@0x10:1000", "--serial-state", path("sn.state"), "--serial",
                  "mac@0xFA:00-11-22-00-00-10+2", "--serial-state", path("mac.state"), "--serial-end",
                  "00-11-22-00-00-20"}),
        config());
    QVERIFY2(text.status == 0, qPrintable(text.err));
    QVERIFY2(text.text().contains(QStringLiteral("serial 00001002")) && text.text().contains(QStringLiteral("mac 00-11-22-00-00-14")),
             qPrintable(text.text()));
}

// Command lines that cannot be told apart or cannot be right: refused
// with status 2 before any box starts, no number taken.
void TestCliFields::refusedBeforeAnyBox_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("says");
    const QStringList mac{"--serial", "mac@0xFA:00-11-22-00-00-00", "--serial-state", "@mac.state"};
    const QStringList serial{"--serial", "dec8@0x10:1000", "--serial-state", "@sn.state"};
    QTest::newRow("a state before its field")
        << QStringList{"--serial-state", "@sn.state", "--serial", "dec8@0x10:1000", "--serial", "mac@0xFA:00-11-22-00-00-00",
                       "--serial-state", "@mac.state"}
        << "give each --serial-state and --serial-end after its own --serial";
    QTest::newRow("two states for one field")
        << serial + QStringList{"--serial-state", "@other.state"} + mac << "--serial-state is given twice for the field dec8";
    QTest::newRow("a second field without a state")
        << serial + QStringList{"--serial", "mac@0xFA:00-11-22-00-00-00"} << "needs a --serial-state FILE of its own";
    QTest::newRow("two fields on one state")
        << serial + QStringList{"--serial", "mac@0xFA:00-11-22-00-00-00", "--serial-state", "@sn.state"}
        << "cannot keep their numbers in one state file";
    QTest::newRow("fields that overlap")
        << serial + QStringList{"--serial", "le2@0x17:1", "--serial-state", "@le.state"}
        << "the fields serial (0x10..0x17) and serial-2 (0x17..0x18) overlap";
    QTest::newRow("two fields of one name")
        << serial + QStringList{"--serial", "le2@0x20:1,name=serial", "--serial-state", "@le.state"}
        << "two fields are named serial";
    QTest::newRow("a checksum with a state")
        << QStringList{"--serial", "sum8@0x7F:0-0x7E", "--serial-state", "@sum.state"} << "is a checksum";
    QTest::newRow("a checksum over itself") << QStringList{"--serial", "crc32@0x7C:0-0x7D"}
                                            << "lies within the bytes it covers";
    QTest::newRow("a checksum over one computed after it")
        << QStringList{"--serial", "sum8@0x80:0-0x7F", "--serial", "crc16@0x7E:0-0x7D"}
        << "covers the checksum crc16, which is computed after it";
    QTest::newRow("a checksum past the chip") << QStringList{"--serial", "crc16@0:2-0x100"} << "does not fit in the 24C02";
    QTest::newRow("an end past the vendor block")
        << mac + QStringList{"--serial-end", "00-11-23-00-00-00"} << "past the end of the MAC address's vendor block, 00-11-22-FF-FF-FF";
    QTest::newRow("a multicast start") << QStringList{"--serial", "mac@0xFA:01-00-5E-00-00-01", "--serial-state", "@mac.state"}
                                       << "01-00-5E-00-00-01 is a group address";
    QTest::newRow("the broadcast address") << QStringList{"--serial", "mac@0xFA:FF-FF-FF-FF-FF-FF", "--serial-state", "@mac.state"}
                                           << "FF-FF-FF-FF-FF-FF is a group address";
    QTest::newRow("a prefix on binary") << QStringList{"--serial", "le4@0:1,prefix=SN", "--serial-state", "@le.state"}
                                        << "prefix= goes with dec and hex only";
    QTest::newRow("an unknown setting") << QStringList{"--serial", "dec4@0:1,prefx=SN", "--serial-state", "@sn.state"}
                                        << "unknown setting \"prefx=SN\"";
    QTest::newRow("BCD too wide") << QStringList{"--serial", "bcd10@0:1", "--serial-state", "@b.state"}
                                  << "bcd needs a width from 1 to 9";
}

void TestCliFields::refusedBeforeAnyBox()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, says);
    const CliResult run = runCli(inFolder(blankRun(fields)), config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    for (const char *state : {"sn.state", "mac.state", "le.state", "sum.state", "b.state", "other.state"})
        QVERIFY2(!QFile::exists(path(QLatin1String(state))), state);
    QVERIFY(!QFile::exists(path("chip.bin")));
    QVERIFY(!QFile::exists(path("run.log")));
}

// The last two addresses of a vendor block: two chips get them, then the
// station stops with the numbers used up instead of writing the next
// vendor's first address.
void TestCliFields::macStaysInItsVendorBlock()
{
    const CliResult run = runCli(blankRun({"--serial", "mac@0xFA:00-11-22-FF-FF-FE", "--serial-state",
                                           path("mac.state"), "--repeat-count", "3"}),
                                 config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("serial numbers used up")), qPrintable(run.err));
    QCOMPARE(bytesAt(readFile(path("chip.bin")), 0xFA, 6), QByteArray("001122FFFFFF"));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QStringList written;
    for (const QJsonObject &line : lines)
        written << line["serial"].toString() + QLatin1Char(' ') + line["result"].toString();
    QCOMPARE(written, (QStringList{"00-11-22-FF-FF-FE ok", "00-11-22-FF-FF-FF ok"}));
}

// A field on bytes the file defines replaces them without a word unless it
// is refused: a HEX file's records, a binary file's bytes that are not
// 0xFF. The refusal names where, before any box starts;
// --serial-overwrites says it is meant.
void TestCliFields::fieldOverTheFilesData_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("says"); // empty: programmed; "@name": the file in the test folder
    // 0x14..0x1B defined, 0x10..0x13 not.
    const QByteArray hex = ":080014000102030405060708C0\n:00000001FF\n";
    QByteArray binary(256, char(0xFF));
    binary[0x15] = 0x00;
    binary[0x16] = 0x42;
    QTest::newRow("HEX records under the field")
        << "part.hex" << hex << QStringList{} << "the field serial at 0x10..0x17 lands on bytes @part.hex defines (0x14..0x17)";
    QTest::newRow("binary data under the field")
        << "data.bin" << binary << QStringList{} << "lands on bytes of @data.bin that are not 0xFF (0x15..0x16)";
    QTest::newRow("HEX records, overwriting meant") << "part.hex" << hex << QStringList{"--serial-overwrites"} << "";
    QTest::newRow("binary data, overwriting meant") << "data.bin" << binary << QStringList{"--serial-overwrites"} << "";
    QTest::newRow("blank bytes under the field") << "data.bin" << QByteArray(256, char(0xFF)) << QStringList{} << "";
}

void TestCliFields::fieldOverTheFilesData()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, extra);
    QFETCH(QString, says);
    QVERIFY(writeFile(path(file), contents));
    const CliResult run =
        runCli(QStringList{"--sim", "--chip", "24C02", "program", path(file), "--sim-memory", path("chip.bin"),
                           "--serial", "dec8@0x10:1000", "--serial-state", path("sn.state"), "--json"}
                   + extra,
               config());
    if (says.isEmpty()) {
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00001000"));
        return;
    }
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), QStringLiteral("serial-over-data"));
    says.replace(u'@', folder() + u'/');
    QVERIFY2(run.error()["message"].toString().contains(says), qPrintable(run.error()["message"].toString()));
    QVERIFY(!QFile::exists(path("sn.state")));
    QVERIFY(!QFile::exists(path("chip.bin")));
}

// The bytes each format puts into the chip, read back from it; the
// checksums over "123456789" give the variants' check values.
void TestCliFields::writtenAsTheChipHoldsThem_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes"); // in hex
    QTest::addColumn<QString>("text");     // the last field's text in the log
    const QStringList digits{"--serial", "dec9@0:123456789", "--serial-state", "@sn.state"};
    QTest::newRow("BCD") << QStringList{"--serial", "bcd3@0x20:123456", "--serial-state", "@b.state"} << 0x20
                         << QByteArray("123456") << "123456";
    QTest::newRow("BCD, zero-padded") << QStringList{"--serial", "bcd4@0x20:907", "--serial-state", "@b.state"} << 0x20
                                      << QByteArray("00000907") << "00000907";
    QTest::newRow("a text prefix") << QStringList{"--serial", "dec6@0x10:1000,prefix=SN-", "--serial-state", "@sn.state"}
                                   << 0x10 << QByteArray("534E2D303031303030") << "SN-001000";
    QTest::newRow("hex with a prefix") << QStringList{"--serial", "hex4@0x10:0xBEEF,prefix=ID:", "--serial-state", "@sn.state"}
                                       << 0x10 << QByteArray("49443A42454546") << "ID:BEEF";
    QTest::newRow("CRC-16/CCITT-FALSE, big-endian") << digits + QStringList{"--serial", "crc16@0x10:0-8"} << 0x10
                                                    << QByteArray("29B1") << "29B1";
    QTest::newRow("CRC-32, little-endian") << digits + QStringList{"--serial", "crc32@0x10:0-8"} << 0x10
                                           << QByteArray("2639F4CB") << "2639F4CB";
    QTest::newRow("8-bit sum") << digits + QStringList{"--serial", "sum8@0x10:0-8"} << 0x10 << QByteArray("DD") << "DD";
}

void TestCliFields::writtenAsTheChipHoldsThem()
{
    QFETCH(QStringList, fields);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const CliResult run = runCli(inFolder(blankRun(fields)), config());
    QVERIFY2(run.status == 0, qPrintable(run.err)); // the verify compared them as written
    QCOMPARE(bytesAt(readFile(path("chip.bin")), address, static_cast<int>(bytes.size() / 2)), bytes);
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0]["fields"].toArray().last()["text"].toString(), text);
}

// Ten numbers: the warning comes once, when fewer than --serial-warn are
// left; without it, when fewer than 10 % of the range (one) are left.
void TestCliFields::warnsWhenFewNumbersAreLeft()
{
    const QStringList field{"--serial", "dec4@0x10:1", "--serial-state", path("sn.state"), "--serial-end", "10"};
    // With --json the rounds' lines go to standard error, beside the warning.
    const CliResult given =
        runCli(blankRun(field + QStringList{"--serial-warn", "3", "--repeat-count", "9", "--json"}), config());
    QVERIFY2(given.status == 0, qPrintable(given.err));
    QCOMPARE(given.err.count(QStringLiteral("warning: only")), 1);
    QVERIFY2(given.err.contains(QStringLiteral("warning: only 2 numbers left for the field serial (the last is 0010)")),
             qPrintable(given.err));
    // The chip after the warning is 8: the warning follows chip 7's number.
    const qsizetype warned = given.err.indexOf(QStringLiteral("warning: only"));
    QVERIFY(given.err.lastIndexOf(QStringLiteral("round 7:")) < warned);
    QVERIFY(given.err.indexOf(QStringLiteral("round 8:")) > warned);

    // A new numbering from 1: the state, the log and the folder's record
    // of the numbers issued start again.
    QVERIFY(QFile::remove(path("sn.state")) && QFile::remove(path("run.log")) && QFile::remove(path("zazovod.issued")));
    const CliResult tenth = runCli(blankRun(field + QStringList{"--repeat-count", "10"}), config());
    QVERIFY2(tenth.status == 0, qPrintable(tenth.err));
    QCOMPARE(tenth.err.count(QStringLiteral("warning: only")), 1);
    QVERIFY2(tenth.err.contains(QStringLiteral("warning: only 0 numbers left")), qPrintable(tenth.err));
}

// Two numbers left: after the second chip the station says the numbers
// are used up and ends, without asking for a chip it could not number.
void TestCliFields::stopsBeforeAskingForAChipItCannotNumber()
{
    QVERIFY(writeFile(path("sn.state"), "1998\n"));
    StationOperator station;
    QVERIFY(station.start(blankRun({"--serial", "dec8@0x10:1000", "--serial-state", path("sn.state"), "--serial-end",
                                    "1999", "--repeat"}),
                          config()));
    for (int question = 1; question <= 2; ++question) {
        QVERIFY2(station.waitForQuestion(question), qPrintable(station.err));
        QVERIFY(station.type("\n"));
    }
    const CliResult run = station.finish();
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err.count(QStringLiteral("next chip: put it in and press Enter")), 2);
    QVERIFY2(run.err.contains(QStringLiteral("serial numbers used up: the station stops before the next chip")),
             qPrintable(run.err));
    QVERIFY(run.err.indexOf(QStringLiteral("used up")) > run.err.indexOf(QStringLiteral("chip 2:")));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(readFile(path("sn.state")), QByteArray("2000\n"));
}

// Two numbers for three boxes: two chips are programmed, the third box is
// not run (no chip of it in the report or the log), and the run ends with
// status 2.
void TestCliFields::gangWithFewerNumbersThanBoxes()
{
    QVERIFY(writeFile(path("sn.state"), "1998\n"));
    const CliResult run =
        runCli({"--sim", "-p", "COM1", "-p", "COM2", "-p", "COM3", "--chip", "24C02", "program", path("blank.bin"),
                "--serial", "dec8@0x10:1000", "--serial-state", path("sn.state"), "--serial-end", "1999", "--log",
                path("run.log"), "--repeat-count", "4", "--json"},
               config());
    QCOMPARE(run.status, 2);
    QStringList boxes;
    for (const QJsonValue &box : run.json())
        boxes << QStringLiteral("%1 %2 %3 %4")
                     .arg(box["port"].toString(), box["result"].toString(), box["reason"].toString(),
                          box["serial"]["text"].toString());
    QCOMPARE(boxes, (QStringList{"COM1 ok done 00001998", "COM2 ok done 00001999"}));
    QVERIFY2(run.err.contains(QStringLiteral("serial numbers left for 2 of the 3 boxes")), qPrintable(run.err));
    QCOMPARE(readFile(path("sn.state")), QByteArray("2000\n"));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 2);
}

// A job: job-check says what it would do and touches nothing; --job runs
// it with the ports and counts given, and each log line names the job.
void TestCliFields::jobRunsAsWritten()
{
    QDir().mkpath(path("line"));
    QVERIFY(QFile::copy(path("blank.bin"), path("line/blank.bin")));
    writeJob(QStringLiteral("line/job.json"),
             QJsonObject{{"fields", QJsonArray{QJsonObject{{"field", "dec8@0x10:1000"}, {"state", "sn.state"}},
                                               QJsonObject{{"field", "mac@0xFA:00-11-22-00-00-00"}, {"state", "mac.state"}},
                                               QJsonObject{{"field", "crc16@0x7E:0x00-0x7D"}}}}});
    const CliResult check = runCli({"job-check", path("line/job.json")}, config());
    QVERIFY2(check.status == 0, qPrintable(check.err));
    QVERIFY2(check.text().contains(QStringLiteral("job.json: ready: program")), qPrintable(check.text()));
    QVERIFY2(check.text().contains(QStringLiteral("serial (dec8 at 0x10): next 00001000")), qPrintable(check.text()));
    QVERIFY(!QFile::exists(path("line/run.log")));
    QVERIFY(!QFile::exists(path("line/sn.state")));
    const CliResult json = runCli({"job-check", path("line/job.json"), "--json"}, config());
    QCOMPARE(json.status, 0);
    QCOMPARE(json.output()["command"].toString(), QStringLiteral("job-check"));
    QVERIFY(json.output()["error"].isNull());

    const CliResult run =
        runCli({"--job", path("line/job.json"), "--sim", "--repeat-count", "2", "--renumber"}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(readFile(path("line/sn.state")), QByteArray("1002\n"));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("line/run.log"), &lines));
    QCOMPARE(lines.size(), 2);
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(readFile(path("line/job.json")), QCryptographicHash::Sha256).toHex());
    for (const QJsonObject &line : lines) {
        QCOMPARE(line["job"]["path"].toString(), QFileInfo(path("line/job.json")).absoluteFilePath());
        QCOMPARE(line["job"]["sha256"].toString(), sha);
        QCOMPARE(line["fields"].toArray().size(), 3);
    }
    QCOMPARE(lines[1]["fields"][1]["text"].toString(), QStringLiteral("00-11-22-00-00-01"));
}

// What a job refuses, with status 2 and before any box starts: an option
// that would change it, a file that changed, a member it does not know, a
// field over the file's data. job-check gives the same reasons.
void TestCliFields::jobRefusals_data()
{
    QTest::addColumn<QJsonObject>("extra");   // job members
    QTest::addColumn<QStringList>("options"); // with --job
    QTest::addColumn<QByteArray>("file");     // the file as it is now; empty: as the job was written for
    QTest::addColumn<QString>("says");
    QTest::newRow("--no-verify") << QJsonObject{} << QStringList{"--no-verify"} << QByteArray()
                                 << "--no-verify does not go with --job";
    QTest::newRow("another end") << QJsonObject{} << QStringList{"--serial-end", "1005"} << QByteArray()
                                 << "--serial-end does not go with --job";
    QTest::newRow("another chip") << QJsonObject{} << QStringList{"-c", "24C04"} << QByteArray()
                                  << "-c does not go with --job";
    QTest::newRow("a command") << QJsonObject{} << QStringList{"program", "blank.bin"} << QByteArray()
                               << "--job takes no command";
    QByteArray changed(256, char(0xFF));
    changed[0] = 0x01;
    QTest::newRow("the file changed") << QJsonObject{} << QStringList{} << changed
                                      << "has changed since the job was written";
    QTest::newRow("a misspelt member") << QJsonObject{{"overwrite", true}} << QStringList{} << QByteArray()
                                       << "unknown member \"overwrite\"";
    QTest::newRow("a product that is no name") << QJsonObject{{"product", 7}} << QStringList{} << QByteArray()
                                               << "\"product\" must be a text, not empty";
    QTest::newRow("an empty product") << QJsonObject{{"product", ""}} << QStringList{} << QByteArray()
                                      << "\"product\" must be a text, not empty";
    QTest::newRow("no SHA-256") << QJsonObject{{"file_sha256", "abc"}} << QStringList{} << QByteArray()
                                << "\"file_sha256\" must be 64 hex digits";
    QTest::newRow("a field over the file's data")
        << QJsonObject{{"fields", QJsonArray{QJsonObject{{"field", "dec8@0:1"}, {"state", "sn.state"}}}}}
        << QStringList{} << changed << "lands on bytes of";
}

void TestCliFields::jobRefusals()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    if (!file.isEmpty()) {
        QVERIFY(writeFile(path("blank.bin"), file));
        // The job is written for the file as it is now, unless it says
        // otherwise: only its SHA-256 is left as it was.
        if (!extra.contains(QStringLiteral("fields")))
            QVERIFY(writeFile(path("blank.bin"), QByteArray(256, char(0xFF))));
    }
    writeJob(QStringLiteral("job.json"), extra);
    if (!file.isEmpty())
        QVERIFY(writeFile(path("blank.bin"), file));
    const CliResult run = runCli(QStringList{"--job", path("job.json"), "--sim"} + options, config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QVERIFY(!QFile::exists(path("run.log")));
    QVERIFY(!QFile::exists(path("sn.state")));
    if (!options.isEmpty())
        return;
    const CliResult check = runCli({"job-check", path("job.json")}, config());
    QCOMPARE(check.status, 2);
    QVERIFY2(check.err.contains(says), qPrintable(check.err));
    QVERIFY(!QFile::exists(path("run.log")));
}

void TestCliFields::jobSaysWhetherAChipMayBeNumberedAnew_data()
{
    QTest::addColumn<QJsonObject>("member");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result"); // of the chip in the log; empty: the job is refused
    QTest::newRow("the job says nothing") << QJsonObject{} << QStringList{} << 1 << "refused";
    QTest::newRow("renumber: true") << QJsonObject{{"renumber", true}} << QStringList{} << 0 << "ok";
    QTest::newRow("renumber: false") << QJsonObject{{"renumber", false}} << QStringList{} << 1 << "refused";
    QTest::newRow("--renumber with the job")
        << QJsonObject{{"renumber", false}} << QStringList{"--renumber"} << 0 << "ok";
    QTest::newRow("renumber: \"yes\"") << QJsonObject{{"renumber", "yes"}} << QStringList{} << 2 << "";
}

// A chip put in again holds the job's number: the job refuses it unless
// it says a chip may be numbered anew ("renumber": true, or --renumber).
void TestCliFields::jobSaysWhetherAChipMayBeNumberedAnew()
{
    QFETCH(QJsonObject, member);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, result);
    QByteArray chip(65536, char(0xFF));
    chip.replace(0x10, 8, "00001004");
    QVERIFY(writeFile(path("chip.bin"), chip));
    writeJob(QStringLiteral("job.json"), member);
    {
        SimProcess box;
        QVERIFY(box.start(path("box"), {"--memory", path("chip.bin")}));
        const CliResult run =
            runCli(QStringList{"--job", path("job.json"), "--port", box.link, "--repeat-count", "1"} + options,
                   config());
        QVERIFY2(run.status == status, qPrintable(run.err));
        if (result.isEmpty()) {
            QVERIFY2(run.err.contains(QStringLiteral("\"renumber\" must be true or false")), qPrintable(run.err));
            QVERIFY(!QFile::exists(path("run.log")));
            return;
        }
    }
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0]["result"].toString(), result);
    // A refused chip keeps its number and takes none.
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), result == "ok" ? QByteArray("00001000") : QByteArray("00001004"));
    QCOMPARE(readFile(path("sn.state")), result == "ok" ? QByteArray("1001\n") : QByteArray());
}

QTEST_GUILESS_MAIN(TestCliFields)
#include "tst_clifields.moc"
