// SPDX-License-Identifier: GPL-3.0-or-later
// --json: one object of one shape for every command, whatever happened;
// null, never "", for what is absent; compact on a pipe; --max-mismatches.
// (Every JSON output of the suite is also validated against the shipped
// schema by cli_json_schema.)

#include "CliProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// Runs zazovod-cli as a child process on small test files and compares the parsed JSON, exit
// status and plain text with values worked out here. Before each test function, and again before
// each row of its table, init lays the files down anew, so no row sees what another wrote. The
// shape test feeds every row of its table through the same checks; the register test keeps one
// simulated box alive across runs; the mismatch test counts the differing bytes itself and holds
// both output forms to that count.
class TestCliJson : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void oneShapeForEveryCommand_data();
    void oneShapeForEveryCommand();
    void registerIsOneTypeEverywhere();
    void maxMismatches_data();
    void maxMismatches();
};

namespace {
// The paths (in the document) of the strings that are empty.
QStringList emptyStrings(const QJsonValue &value, const QString &where = QStringLiteral("$"))
{
    QStringList found;
    if (value.isString() && value.toString().isEmpty())
        found << where;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            found << emptyStrings(it.value(), where + u'.' + it.key());
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            found << emptyStrings(array[i], QStringLiteral("%1[%2]").arg(where).arg(i));
    }
    return found;
}
} // namespace

void TestCliJson::init()
{
    renewFolder();
    // The chip and image.bin hold the same pattern, while other.bin holds another: verifying
    // against other.bin is what gives the mismatch rows their status 1.
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(256, 1))));
    QVERIFY(writeFile(path("image.bin"), pattern(256, 1)));
    QVERIFY(writeFile(path("other.bin"), pattern(256, 2)));
}

// A refused row has status 2, no boxes and a reason. A port that does not open is no refusal:
// "blank" on it still reports one box, with status 3 and a null error, and "ports" still gives its
// listing. The last row leaves the listing empty although the command is "chips", because a
// refused listing must not carry that member.
void TestCliJson::oneShapeForEveryCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command"); // the command it names; empty: null
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("refused"); // the error's reason; empty: not refused
    QTest::addColumn<QString>("listing"); // the member of a listing; empty: none
    // The rows are static text and cannot know the test's folder, so file names are written with a
    // leading @ and go through inFolder before the run.
    const QStringList sim{"--sim", "--sim-memory", "@chip.bin"};
    QTest::newRow("read") << sim + QStringList{"-c", "24C02", "read", "@x.bin"} << "read" << 0 << 1 << "" << "";
    QTest::newRow("dump, an alias") << sim + QStringList{"-c", "24C02", "dump", "@x.bin"} << "read" << 0 << 1 << ""
                                    << "";
    QTest::newRow("program") << sim + QStringList{"-c", "24C02", "program", "@image.bin"} << "program" << 0 << 1 << ""
                             << "";
    QTest::newRow("verify, mismatch") << sim + QStringList{"-c", "24C02", "verify", "@other.bin"} << "verify" << 1 << 1
                                      << "" << "";
    QTest::newRow("blank, not blank") << sim + QStringList{"-c", "24C02", "blank"} << "blank" << 1 << 1 << "" << "";
    QTest::newRow("erase") << QStringList{"--sim", "-c", "93C46x8", "erase"} << "erase" << 0 << 1 << "" << "";
    QTest::newRow("reg-write") << QStringList{"--sim", "-c", "25040", "reg-write", "0x0C"} << "reg-write" << 0 << 1
                               << "" << "";
    QTest::newRow("reg-read") << QStringList{"--sim", "-c", "25040", "reg-read"} << "reg-read" << 0 << 1 << "" << "";
    // Two boxes come about in two ways: here from two ports, in the next row from one port and two
    // rounds.
    QTest::newRow("gang of two") << QStringList{"--sim", "-p", "COM1", "-p", "COM2", "-c", "24C02", "blank"} << "blank"
                                 << 0 << 2 << "" << "";
    QTest::newRow("station of two chips")
        << QStringList{"--sim", "-c", "24C02", "--repeat-count", "2", "blank"} << "blank" << 0 << 2 << "" << "";
    QTest::newRow("port that does not open") << QStringList{"-p", "@nothing", "-c", "24C02", "blank"} << "blank" << 3
                                             << 1 << "" << "";
    QTest::newRow("chips") << QStringList{"chips", "25*"} << "chips" << 0 << 0 << "" << "chips";
    QTest::newRow("ports") << QStringList{"ports", "-p", "@nothing"} << "ports" << 3 << 0 << "" << "ports";
    QTest::newRow("unknown command") << QStringList{"burn"} << "" << 2 << 0 << "unknown-command" << "";
    QTest::newRow("unknown chip") << QStringList{"--sim", "-c", "24C99", "read", "@x.bin"} << "read" << 2 << 0
                                  << "unknown-chip" << "";
    QTest::newRow("file refused") << sim + QStringList{"-c", "24C02", "program", "@missing.bin"} << "program" << 2 << 0
                                  << "file-refused" << "";
    QTest::newRow("chips, none") << QStringList{"chips", "nothing-like-it"} << "chips" << 2 << 0 << "unknown-chip" << "";
}

void TestCliJson::oneShapeForEveryCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(int, boxes);
    QFETCH(QString, refused);
    QFETCH(QString, listing);
    const CliResult run = runCli(QStringList{"--json"} + inFolder(arguments), config());
    QCOMPARE(run.status, status);
    // One object on one line: standard output is a pipe here.
    QVERIFY2(run.out.endsWith('\n') && run.out.count('\n') == 1, run.out.constData());
    const QJsonObject output = run.output();
    QStringList keys{"boxes", "command", "error", "schema", "status", "summary"};
    if (!listing.isEmpty())
        keys << listing;
    // QJsonObject gives its keys in sorted order, so the expected list must be sorted after the
    // listing is added: "chips" belongs between "boxes" and "command", "ports" between "error" and
    // "schema". The comparison is exact, so a member too many fails as well as one missing.
    keys.sort();
    QCOMPARE(QStringList(output.keys()), keys);
    QCOMPARE(output["schema"].toInt(), 1);
    QCOMPARE(output["status"].toInt(), status);
    // Both checks are needed: toString gives an empty string for null too, so the second alone
    // would let "" pass for an absent command.
    QCOMPARE(output["command"].isNull(), command.isEmpty());
    QCOMPARE(output["command"].toString(), command);
    QCOMPARE(output["error"].isNull(), refused.isEmpty());
    QCOMPARE(run.error()["reason"].toString(), refused);
    QCOMPARE(run.json().size(), boxes);
    if (boxes > 0) {
        const QJsonObject summary = output["summary"].toObject();
        QCOMPARE(summary["total"].toInt(), boxes);
        // A mismatch counts as failed, not only a broken run: "blank, not blank" has total 1, ok
        // 0, failed 1 and status 1.
        QCOMPARE(summary["ok"].toInt() + summary["failed"].toInt(), boxes);
        QCOMPARE(summary["failed"].toInt() > 0, status != 0);
    } else {
        QVERIFY(output["summary"].isNull());
    }
    if (!listing.isEmpty())
        QVERIFY(!output[listing].toArray().isEmpty());
    // Absent is null, never "".
    const QStringList empty = emptyStrings(output);
    QVERIFY2(empty.isEmpty(), qPrintable(empty.join(u' ')));
}

// The status register's value is an integer in a box's report; whether a
// chip has one is has_register, a boolean, in the chip listing.
void TestCliJson::registerIsOneTypeEverywhere()
{
    // The box is a process of its own, so the value written by the first run is still there for
    // the second to read.
    SimProcess sim;
    QVERIFY(sim.start(path("box")));
    QCOMPARE(runCli({"-c", "25040", "-p", sim.link, "reg-write", "0x8C"}, config()).status, 0);
    const CliResult read = runCli({"-c", "25040", "-p", sim.link, "-j", "reg-read"}, config());
    QCOMPARE(read.status, 0);
    // The type is checked first because JSON has one number type, which Qt calls double; a string
    // such as "0x8C" would fail here.
    QVERIFY(read.onlyBox()["register"].isDouble());
    QCOMPARE(read.onlyBox()["register"].toInt(), 0x8C);
    const CliResult other = runCli({"-c", "25040", "-p", sim.link, "-j", "blank"}, config());
    QVERIFY(other.onlyBox()["register"].isNull());

    const CliResult chips = runCli({"-j", "chips", "25040"}, config());
    const QJsonObject chip = chips.output()["chips"].toArray()[0].toObject();
    QVERIFY(!chip.contains("register"));
    QVERIFY(chip["has_register"].isBool() && chip["has_register"].toBool());
    QVERIFY(chip["has_erase"].isBool());
}

// Without the option the two forms differ: JSON lists every mismatch, text stops at 16. A limit of
// 0 means no limit in both.
void TestCliJson::maxMismatches_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("listedJson"); // -1: all
    QTest::addColumn<int>("listedText"); // -1: all
    QTest::newRow("default") << QStringList{} << -1 << 16;
    QTest::newRow("three") << QStringList{"--max-mismatches", "3"} << 3 << 3;
    QTest::newRow("all") << QStringList{"--max-mismatches", "0"} << -1 << -1;
}

void TestCliJson::maxMismatches()
{
    QFETCH(QStringList, options);
    QFETCH(int, listedJson);
    QFETCH(int, listedText);
    const QByteArray chip = readFile(path("chip.bin")).left(256);
    const QByteArray file = readFile(path("other.bin"));
    int differ = 0;
    for (int i = 0; i < 256; ++i)
        differ += chip[i] != file[i] ? 1 : 0;
    // With 16 differences or fewer the default text limit would cut nothing off, and the first row
    // would prove nothing.
    QVERIFY(differ > 16);
    if (listedJson < 0)
        listedJson = differ;
    if (listedText < 0)
        listedText = differ;

    const QStringList verify{"--sim", "--sim-memory", path("chip.bin"), "-c", "24C02", "verify", path("other.bin")};
    const CliResult json = runCli(verify + options + QStringList{"-j"}, config());
    QCOMPARE(json.status, 1);
    const QJsonObject mismatches = json.onlyBox()["mismatches"].toObject();
    // The total stays the full count whatever the limit; only the list gets shorter.
    QCOMPARE(mismatches["total"].toInt(), differ);
    QCOMPARE(mismatches["listed"].toArray().size(), listedJson);

    const CliResult text = runCli(verify + options, config());
    QCOMPARE(text.status, 1);
    QCOMPARE(text.text().count("    mismatch address 0x"), listedText);
    // With 250 differences and the default limit this is "... 234 more, 250 in all". When all are
    // listed, the line must be missing, not say "0 more".
    const QString more = QStringLiteral("... %1 more, %2 in all").arg(differ - listedText).arg(differ);
    QCOMPARE(text.text().contains(more), listedText < differ);
}

// The guiless main needs no display, and the moc include below it is required because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestCliJson)
#include "tst_clijson.moc"
