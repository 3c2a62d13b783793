// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli as users of avrdude and minipro type it: one-letter options,
// other names for commands, a hint for a misspelt command, and -v that
// means one thing in both programs.

#include "CliProcess.h"

#include <QJsonObject>
#include <QTest>

// Runs the command line with rows of arguments and judges each run by its exit status, its two
// output streams and the files it leaves. Every test has a _data slot that fills a table, and Qt
// Test calls the test once per row with init() before it, so a row that writes the chip cannot
// disturb the next. Rows that name files write them as @name, and inFolder() must turn these into
// paths in the test's folder, since the checks read path(name). The last test starts the simulator
// program itself through QProcess instead of runCli().
class TestCliHabits : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void shortOptions_data();
    void shortOptions();
    void commandAliases_data();
    void commandAliases();
    void misspeltCommand_data();
    void misspeltCommand();
    void simVersion_data();
    void simVersion();
};

void TestCliHabits::init()
{
    renewFolder();
    // The chip and image.bin hold the same 256-byte pattern, so a verify of image.bin finds no
    // difference unless the row changes one of them.
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(256, 5))));
    QVERIFY(writeFile(path("image.bin"), pattern(256, 5)));
}

void TestCliHabits::shortOptions_data()
{
    // The same run spelt with long options and with letters: both give the
    // same status, standard output and file.
    QTest::addColumn<QStringList>("spelt");
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<QByteArray>("fileStart"); // the start of out.dat after the run
    QTest::addColumn<QString>("err");          // a part of standard error; empty: nothing asked
    const QStringList sim{"--sim", "--sim-memory", "@chip.bin"};
    QTest::newRow("chip") << sim + QStringList{"--chip", "24C02", "read", "@out.dat"}
                          << sim + QStringList{"-c", "24C02", "read", "@out.dat"} << pattern(16, 5) << "";
    // Here -c has its value in the same argument; the row above passes it as the next one.
    QTest::newRow("chip joined") << sim + QStringList{"--chip", "24C02", "read", "@out.dat"}
                                 << sim + QStringList{"-c24C02", "read", "@out.dat"} << pattern(16, 5) << "";
    QTest::newRow("json") << sim + QStringList{"--chip", "24C02", "--json", "read", "@out.dat"}
                          << sim + QStringList{"-c", "24C02", "-j", "read", "@out.dat"} << pattern(16, 5) << "";
    // The expected start is a record header: 0x10 = 16 data bytes, address 0x0000, type 00. A raw
    // dump would start with pattern(16, 5) instead, so this shows that -f took effect.
    QTest::newRow("format") << sim + QStringList{"--chip", "24C02", "--format", "hex", "read", "@out.dat"}
                            << sim + QStringList{"-c", "24C02", "-f", "hex", "read", "@out.dat"}
                            << QByteArray(":10000000") << "";
    // In the bundle -qc only the last letter can take a value, so 24C02 goes to -c.
    QTest::newRow("quiet") << sim + QStringList{"--chip", "24C02", "--quiet", "read", "@out.dat"}
                           << sim + QStringList{"-qc", "24C02", "read", "@out.dat"} << pattern(16, 5) << "";
    // The saved file is the same with or without -v; the text on standard error is what shows that
    // the letter was understood.
    QTest::newRow("verbose") << sim + QStringList{"--chip", "24C02", "--verbose", "read", "@out.dat"}
                             << sim + QStringList{"-v", "-c", "24C02", "read", "@out.dat"} << pattern(16, 5)
                             << " opens ";
    // Without --sim the port is really tried. The run saves nothing, so the start asked for is
    // empty, and the error naming nobox proves that -p took its value.
    QTest::newRow("port") << QStringList{"--chip", "24C02", "--port", "@nobox", "read", "@out.dat"}
                          << QStringList{"-c", "24C02", "-p", "@nobox", "read", "@out.dat"} << QByteArray()
                          << "nobox: read error (port-unavailable)";
}

void TestCliHabits::shortOptions()
{
    QFETCH(QStringList, spelt);
    QFETCH(QStringList, letters);
    QFETCH(QByteArray, fileStart);
    QFETCH(QString, err);
    const CliResult longRun = runCli(inFolder(spelt), config());
    const QByteArray speltFile = readFile(path("out.dat"));
    // Both runs save under the same name. Without this removal a second run that wrote nothing
    // would pass on the first run's file.
    QFile::remove(path("out.dat"));
    const CliResult typed = runCli(inFolder(letters), config());
    QCOMPARE(typed.status, longRun.status);
    // Comparing the two runs with each other would also pass if both failed alike; the expected
    // start ties them to the chip's real content.
    QCOMPARE(readFile(path("out.dat")).left(fileStart.size()), fileStart);
    QCOMPARE(readFile(path("out.dat")), speltFile);
    if (spelt.contains("--json")) {
        QCOMPARE(typed.onlyBox()["result"].toString(), QStringLiteral("ok"));
        QCOMPARE(typed.onlyBox()["sha256"], longRun.onlyBox()["sha256"]);
    } else {
        // The text report differs only in its seconds.
        QCOMPARE(typed.text().section(u' ', 0, 3), longRun.text().section(u' ', 0, 3));
    }
    // This checks both directions: -q must leave standard output empty, and every other row must
    // print something there, the failing port row included.
    QCOMPARE(typed.text().isEmpty(), spelt.contains("--quiet"));
    if (!err.isEmpty())
        QVERIFY2(typed.err.contains(err), qPrintable(typed.err));
}

void TestCliHabits::commandAliases_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command"); // as the report names it
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result");
    QTest::newRow("write") << QStringList{"write", "@other.bin"} << "program" << 0 << "ok";
    QTest::newRow("dump") << QStringList{"dump", "@out.dat"} << "read" << 0 << "ok";
    QTest::newRow("check") << QStringList{"check", "@image.bin"} << "verify" << 0 << "ok";
    QTest::newRow("check finds a difference") << QStringList{"check", "@other.bin"} << "verify" << 1
                                              << "mismatch";
}

void TestCliHabits::commandAliases()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, result);
    // Pattern 6 differs from the pattern 5 that init() put on the chip, so a write has to change
    // the chip to pass, and a check of this file has to end in a mismatch.
    QVERIFY(writeFile(path("other.bin"), pattern(256, 6)));
    const CliResult run = runCli(
        inFolder(QStringList{"--sim", "--sim-memory", "@chip.bin", "--chip", "24C02", "--json"} + arguments),
        config());
    QCOMPARE(run.status, status);
    QCOMPARE(run.onlyBox()["command"].toString(), command);
    QCOMPARE(run.onlyBox()["result"].toString(), result);
    // The branches go by the reported name, so they serve dump and write. A result of ok is not
    // enough: the bytes must have arrived in the file or on the chip.
    if (command == "read")
        QCOMPARE(readFile(path("out.dat")), pattern(256, 5));
    if (command == "program")
        QCOMPARE(readFile(path("chip.bin")).left(256), pattern(256, 6));
}

void TestCliHabits::misspeltCommand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::newRow("porgram") << "porgram" << "unknown command \"porgram\": did you mean program?";
    QTest::newRow("raed") << "raed" << "unknown command \"raed\": did you mean read?";
    // The hint offers write, which is itself another name for program, so aliases are suggested
    // too.
    QTest::newRow("wirte") << "wirte" << "unknown command \"wirte\": did you mean write?";
    QTest::newRow("verfy") << "verfy" << "unknown command \"verfy\": did you mean verify?";
    QTest::newRow("chip") << "chip" << "unknown command \"chip\": did you mean chips?";
    // Command names are case-sensitive: a wrong capital is refused like any other misspelling,
    // with a hint.
    QTest::newRow("Read") << "Read" << "unknown command \"Read\": did you mean read?";
    // Nothing is close enough to suggest. The newline right after the quote makes the match fail
    // if a hint follows.
    QTest::newRow("burn") << "burn" << "unknown command \"burn\"\n";
}

void TestCliHabits::misspeltCommand()
{
    QFETCH(QString, typed);
    QFETCH(QString, said);
    const CliResult run = runCli({"--sim", "--chip", "24C02", typed, path("x.bin")}, config());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // The hint is only a suggestion: had raed been run as read, this file would exist.
    QVERIFY(!QFile::exists(path("x.bin")));
    // With -j the refusal is JSON, as with --json.
    const CliResult json = runCli({"-j", "--sim", "--chip", "24C02", typed, path("x.bin")}, config());
    QCOMPARE(json.status, 2);
    const QJsonObject refusal = json.error();
    QCOMPARE(refusal["reason"].toString(), QStringLiteral("unknown-command"));
    // The JSON message has to be a beginning of the expected text, not equal to it, because the
    // burn row's text ends in a newline that belongs to standard error.
    QVERIFY2(said.startsWith(refusal["message"].toString()), json.out.constData());
}

void TestCliHabits::simVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("status");
    QTest::newRow("--version") << "--version" << 0;
    // The command line takes -v as verbose, so the simulator must refuse the letter and not print
    // its version for it.
    QTest::newRow("-v") << "-v" << 2;
}

void TestCliHabits::simVersion()
{
    QFETCH(QString, option);
    QFETCH(int, status);
    QProcess sim;
    sim.start(QStringLiteral(ZAZOVOD_SIM_PROGRAM), {option});
    // False after 20 seconds or if the program did not start; the exit code below means something
    // only once the process has ended.
    QVERIFY(sim.waitForFinished(20000));
    QCOMPARE(sim.exitCode(), status);
    // Joining the streams leaves open which one carries the text. Standard error comes last, so
    // the endsWith() below also fails if anything is printed there after the licence.
    const QString said = QString::fromLocal8Bit(sim.readAllStandardOutput() + sim.readAllStandardError());
    if (status == 0) {
        QVERIFY2(said.startsWith("zazovod-sim "), qPrintable(said));
        // The licence follows, in a line of its own.
        QVERIFY2(said.endsWith("\nLicense GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n"),
                 qPrintable(said));
    } else
        QVERIFY2(said.contains("Unknown option 'v'"), qPrintable(said));
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc include has
// to follow because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCliHabits)
#include "tst_clihabits.moc"
