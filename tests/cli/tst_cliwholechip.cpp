// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli against zazovod-sim, seen on the simulator's log of the
// requests it takes: a job whose HEX file and fields together give every
// byte of the chip, or whose file is padded, writes the whole chip without
// reading it first; a job that leaves a gap still reads the pages it
// touches and keeps the chip's own bytes there. And an error report behind
// line noise is logged with the box's code, not a noise byte.

#include "CliProcess.h"
#include "ProductionLog.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTest>

#include <algorithm>

class TestCliWholeChip : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void jobWritesTheWholeChip_data();
    void jobWritesTheWholeChip();
    void padThatIsNoFlagRefused_data();
    void padThatIsNoFlagRefused();
    void errorBehindNoiseLogsTheBoxCode_data();
    void errorBehindNoiseLogsTheBoxCode();
};

namespace {
constexpr int kChip = 256; // a 24C02

// The chip's bytes before each run: none of them 0xFF, so that a byte the
// run filled with 0xFF, or one it kept, shows.
const QByteArray kBefore = pattern(kChip, 3);
// The bytes the HEX files give, where they give one.
const QByteArray kFile = pattern(kChip, 101);

// A range of addresses: [from, from + count).
struct Span {
    int from;
    int count;
};
using Spans = QList<Span>;

bool within(int at, const Spans &spans)
{
    for (const Span &span : spans) {
        if (at >= span.from && at < span.from + span.count)
            return true;
    }
    return false;
}

// Intel HEX text of kFile's bytes in `given` only: a record for each run of
// given addresses (16 bytes at most), and the end record.
QByteArray hexOf(const Spans &given)
{
    QByteArray text;
    for (int at = 0; at < kChip;) {
        if (!within(at, given)) {
            ++at;
            continue;
        }
        int end = at;
        while (end < kChip && end - at < 16 && within(end, given))
            ++end;
        QByteArray record;
        record.append(char(end - at)).append(char(at >> 8)).append(char(at & 0xFF)).append('\0');
        record.append(kFile.mid(at, end - at));
        int sum = 0;
        for (char c : record)
            sum += quint8(c);
        record.append(char(-sum & 0xFF));
        text += ':' + record.toHex().toUpper() + '\n';
        at = end;
    }
    return text + ":00000001FF\n";
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A request the simulator took: its command and, for a 24C02's block read,
// the address it reads (bytes 1 and 2).
struct Taken {
    QString command;
    int address = 0;
};

// The requests the simulator took, in order, from its log.
QList<Taken> requestsTaken(const QString &log)
{
    QList<Taken> taken;
    for (const QByteArray &line : readFile(log).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 4)
            continue;
        taken.append({QString::fromLatin1(words[0]), words[2].toInt(nullptr, 16) << 8 | words[3].toInt(nullptr, 16)});
    }
    return taken;
}

qsizetype countOf(const QList<Taken> &taken, const QString &command)
{
    return std::count_if(taken.begin(), taken.end(), [&](const Taken &t) { return t.command == command; });
}

// A field of a job: the --serial text, its address and length, and the
// bytes its first number writes.
struct JobField {
    QString field;
    QString state;
    Span span;
    QByteArray first;
};

const JobField kSerial{"dec8@0x10:1000", "serial.state", {0x10, 8}, "00001000"};
const JobField kMac{"mac@0xFA:00-11-22-00-00-00", "mac.state", {0xFA, 6}, QByteArray::fromHex("001122000000")};
} // namespace

Q_DECLARE_METATYPE(Spans)
Q_DECLARE_METATYPE(QList<JobField>)

void TestCliWholeChip::init()
{
    renewFolder();
}

void TestCliWholeChip::jobWritesTheWholeChip_data()
{
    QTest::addColumn<Spans>("given"); // the addresses the HEX file gives
    QTest::addColumn<QList<JobField>>("fields");
    QTest::addColumn<bool>("pad");
    // Before the first page write, a block is read that holds no byte of a
    // field (a field's own blocks may be read to see what the chip holds
    // there).
    QTest::addColumn<bool>("readsFirst");
    // What a byte neither the file nor a field gives holds: 0xFF, or
    // (empty) the chip's own.
    QTest::addColumn<QByteArray>("gapBecomes");

    const QByteArray ff(1, char(0xFF));
    QTest::newRow("the number fills the file's gap")
        << Spans{{0, 0x10}, {0x18, kChip - 0x18}} << QList<JobField>{kSerial} << false << false << QByteArray();
    QTest::newRow("a number and a MAC address fill two gaps")
        << Spans{{0, 0x10}, {0x18, 0xFA - 0x18}} << QList<JobField>{kSerial, kMac} << false << false << QByteArray();
    QTest::newRow("a padded file with gaps left")
        << Spans{{0x20, 0x10}, {0xC0, 0x08}} << QList<JobField>{kSerial} << true << false << ff;
    QTest::newRow("a padded file with a MAC address")
        << Spans{{0x40, 0x30}} << QList<JobField>{kMac} << true << false << ff;
    // A gap that no field fills: the chip keeps its own bytes there, read first.
    QTest::newRow("a gap the fields leave")
        << Spans{{0, 0x10}, {0x18, 0x80 - 0x18}, {0x88, kChip - 0x88}} << QList<JobField>{kSerial} << false << true
        << QByteArray();
}

// The job as an operator runs it, on the simulator with its chip in a
// memory file: the chip afterwards holds the file's bytes, each field's
// first number and, in the gaps, 0xFF (padded) or its own bytes; the
// simulator's log shows whether anything was read before the first write.
void TestCliWholeChip::jobWritesTheWholeChip()
{
    QFETCH(Spans, given);
    QFETCH(QList<JobField>, fields);
    QFETCH(bool, pad);
    QFETCH(bool, readsFirst);
    QFETCH(QByteArray, gapBecomes);

    const QByteArray hex = hexOf(given);
    QVERIFY(writeFile(path("image.hex"), hex));
    QJsonArray jobFields;
    for (const JobField &field : fields)
        jobFields.append(QJsonObject{{"field", field.field}, {"state", field.state}});
    QJsonObject job{{"command", "program"},
                    {"chip", "24C02"},
                    {"file", "image.hex"},
                    {"file_sha256", sha256Of(hex)},
                    {"fields", jobFields},
                    {"log", "run.log"}};
    if (pad)
        job["pad"] = true;
    QVERIFY(writeFile(path("line.job"), QJsonDocument(job).toJson()));
    QVERIFY(writeFile(path("chip.bin"), chipMemory(kBefore)));

    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--paced", "--memory", path("chip.bin"), "--requests", path("requests.log")}));
    const CliResult run = runCli({"--job", path("line.job"), "--port", sim.link}, config());
    QVERIFY2(run.status == 0, qPrintable(run.text() + run.err));

    const QList<Taken> taken = requestsTaken(path("requests.log"));
    const auto firstWrite = std::find_if(taken.begin(), taken.end(), [](const Taken &t) {
        return t.command == QLatin1String("page-write");
    });
    QVERIFY(firstWrite != taken.end());
    const auto holdsAField = [&fields](int block) {
        return std::any_of(fields.begin(), fields.end(), [block](const JobField &f) {
            return block < f.span.from + f.span.count && f.span.from < block + 8;
        });
    };
    const bool readBeyondFields = std::any_of(taken.begin(), firstWrite, [&](const Taken &t) {
        return t.command == QLatin1String("block-read") && !holdsAField(t.address);
    });
    QCOMPARE(readBeyondFields, readsFirst);
    if (!readsFirst) {
        // Both pages written, each with its 16 data packs, and the closing
        // page request; then the whole chip read back.
        QCOMPARE(countOf(taken, QStringLiteral("page-write")), kChip / 128 + 1);
        QCOMPARE(countOf(taken, QStringLiteral("data")), kChip / 8);
        const QList<Taken> after = taken.mid(std::distance(taken.begin(), firstWrite));
        QCOMPARE(countOf(after, QStringLiteral("block-read")), kChip / 8);
    }

    sim.stop();
    QByteArray expected = kBefore;
    for (int at = 0; at < kChip; ++at) {
        if (within(at, given))
            expected[at] = kFile[at];
        else if (!gapBecomes.isEmpty())
            expected[at] = gapBecomes[0];
    }
    for (const JobField &field : fields)
        expected.replace(field.span.from, field.span.count, field.first);
    QCOMPARE(readFile(path("chip.bin")).left(kChip).toHex(' '), expected.toHex(' '));

    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0]["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(lines[0]["verified"].toBool(), true);
    // A chip written whole and read back whole: the log names what it holds.
    if (!readsFirst)
        QCOMPARE(lines[0]["chip_sha256"].toString(), sha256Of(expected));
}

void TestCliWholeChip::padThatIsNoFlagRefused_data()
{
    QTest::addColumn<QJsonValue>("pad");
    QTest::newRow("text") << QJsonValue(QStringLiteral("yes"));
    QTest::newRow("number") << QJsonValue(1);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
}

// "pad" is true or false: anything else refuses the job, named, before a
// number is taken.
void TestCliWholeChip::padThatIsNoFlagRefused()
{
    QFETCH(QJsonValue, pad);
    const QByteArray hex = hexOf({{0x20, 0x10}});
    QVERIFY(writeFile(path("image.hex"), hex));
    const QJsonObject job{{"command", "program"},
                          {"chip", "24C02"},
                          {"file", "image.hex"},
                          {"file_sha256", sha256Of(hex)},
                          {"fields", QJsonArray{QJsonObject{{"field", kSerial.field}, {"state", kSerial.state}}}},
                          {"pad", pad}};
    QVERIFY(writeFile(path("line.job"), QJsonDocument(job).toJson()));
    const CliResult run = runCli({"--job", path("line.job"), "--sim"}, config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("line.job: \"pad\" must be true or false")), qPrintable(run.err));
    QVERIFY(!QFile::exists(path(kSerial.state)));
}

void TestCliWholeChip::errorBehindNoiseLogsTheBoxCode_data()
{
    QTest::addColumn<QString>("file");   // the file programmed
    QTest::addColumn<QString>("faultAt"); // the request that gets the error report
    QTest::addColumn<QString>("noise");  // the stray bytes in front of it; empty: none
    QTest::addColumn<QString>("code");

    // The HEX file with a gap is completed from the chip: its first request
    // is a block read. A binary file's first is a page write, and its 36th
    // (after 2 pages of 16 data packs and the closing page request) the
    // first block read of the verify.
    QTest::newRow("read before the write, noise 3c 10") << "gap.hex" << "1" << "3c10" << "13";
    QTest::newRow("read before the write, noise 10") << "gap.hex" << "1" << "10" << "13";
    QTest::newRow("read before the write, another code") << "gap.hex" << "1" << "3c10" << "15";
    QTest::newRow("verify's read, noise 3c 10") << "image.bin" << "36" << "3c10" << "13";
    QTest::newRow("verify's read, no noise") << "image.bin" << "36" << "" << "13";
    QTest::newRow("page write, noise 3c 10") << "image.bin" << "1" << "3c10" << "13";
}

// The box's error code, wherever it fails and whatever line noise comes in
// front of it: in the JSON report, in the log line, and in the station's
// line for the operator.
void TestCliWholeChip::errorBehindNoiseLogsTheBoxCode()
{
    QFETCH(QString, file);
    QFETCH(QString, faultAt);
    QFETCH(QString, noise);
    QFETCH(QString, code);

    QVERIFY(writeFile(path("gap.hex"), hexOf({{0, 0x10}, {0x18, 0x80 - 0x18}, {0x88, kChip - 0x88}})));
    QVERIFY(writeFile(path("image.bin"), QByteArray(kChip, char(0xFF)).replace(0x20, 0x20, kFile.mid(0x20, 0x20))));
    const QStringList fault = noise.isEmpty()
                                  ? QStringList{"--fault", "error-code", "--fault-at", faultAt, "--error-code", code}
                                  : QStringList{"--fault", "noisy-error", "--fault-at", faultAt, "--error-noise", noise,
                                                "--error-code", code};
    SimProcess sim;
    QVERIFY(sim.start(path("box"), fault));
    // One station round: the report in JSON, the operator's lines on
    // standard error.
    const CliResult run = runCli({"--chip", "24C02", "--port", sim.link, "--repeat-count", "1", "--json", "program",
                                  path(file), "--serial", "dec8@0x10:1000", "--serial-state", path("serial.state"),
                                  "--log", path("run.log")},
                                 config());
    QCOMPARE(run.status, 4);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["reason"].toString(), QStringLiteral("box-error"));
    QCOMPARE(box["code"].toInt(), code.toInt());
    QVERIFY2(run.err.contains(QStringLiteral("  box error %1\n").arg(code)), qPrintable(run.err));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0]["reason"].toString(), QStringLiteral("box-error"));
    QCOMPARE(lines[0]["code"].toInt(), code.toInt());
}

QTEST_GUILESS_MAIN(TestCliWholeChip)
#include "tst_cliwholechip.moc"
