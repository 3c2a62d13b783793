// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli's failures where a script looks for them: every box that
// failed or warned has a line on standard error, whatever standard output
// holds, and standard output holds only the report.

#include "CliProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

// Runs the real command line program and compares its exit status, standard error and standard
// output with what each data row expects. The three tests cover a run at a port, a command line
// refused with status 2, and an input file that cannot be used. Qt Test calls init() before each
// data row, so the rows share fixture files by name but no changes made by an earlier run. In the
// rows "@name" stands for a file in the test folder, which inFolder() resolves just before the
// program or the simulator starts.
class TestCliErrors : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void boxLineOnStandardError_data();
    void boxLineOnStandardError();
    void refusalOnStandardError_data();
    void refusalOnStandardError();
    void inputFileProblems_data();
    void inputFileProblems();
};

// A failed check here makes Qt Test skip the row, so no test runs on half-made fixtures. The two
// patterns have different seeds, which is what makes verifying chip.bin against other.bin a
// mismatch.
void TestCliErrors::init()
{
    renewFolder();
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(256, 1))));
    QVERIFY(writeFile(path("other.bin"), pattern(256, 2)));
    QVERIFY(writeFile(path("zero.bin"), QByteArray(65536, '\0')));
}

namespace {
// The lines of standard error that start "zazovod-cli: PORT: ".
QStringList linesOfPort(const QString &err, const QString &port)
{
    // The colon and space after the port belong to the match: for port /t/box a line about /t/box2
    // is not taken. Lines without a port are left out too.
    QStringList lines;
    for (const QString &line : err.split(u'\n')) {
        if (line.startsWith(QStringLiteral("zazovod-cli: %1: ").arg(port)))
            lines << line;
    }
    return lines;
}
} // namespace

void TestCliErrors::boxLineOnStandardError_data()
{
    // When false, nothing is started at the port path and opening it has to fail.
    QTest::addColumn<bool>("box"); // a simulated box at the port
    QTest::addColumn<QStringList>("sim"); // its options
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // what the box's one line on standard error holds; empty: no line

    const QStringList read{"--chip", "24C02", "read", "@x.bin"};
    const QStringList filled{"--memory", "@chip.bin"};
    const QStringList blank; // a simulated chip starts blank
    const QStringList zero{"--memory", "@zero.bin"}; // a chip all 0x00 makes the read warn
    // The fault hits the first request, so the read fails before any data arrives.
    const QStringList fault{"--fault", "error-code", "--fault-at", "1"};
    const QStringList json{"--json"};
    const QStringList quiet{"-q"};
    const QString noPort = "read error (port-unavailable): ";
    QTest::newRow("no box") << false << blank << read << 3 << noPort;
    QTest::newRow("no box, json") << false << blank << json + read << 3 << noPort;
    // Quiet does not silence a failure: the same line is expected as without -q. Compare the quiet
    // zero chip below, where the warning does go.
    QTest::newRow("no box, quiet") << false << blank << quiet + read << 3 << noPort;
    QTest::newRow("box error") << true << fault << read << 4 << "read error (box-error): ";
    QTest::newRow("box error, json") << true << fault << json + read << 4 << "read error (box-error): ";
    QTest::newRow("mismatch") << true << filled << QStringList{"--chip", "24C02", "verify", "@other.bin"} << 1
                              << "verify mismatch (mismatch): ";
    // A warning leaves the status at 0, so the line on standard error is the only sign of it
    // outside the report.
    QTest::newRow("zero chip warns") << true << zero << read << 0 << "warning: every byte read is 0x00";
    QTest::newRow("zero chip, json") << true << zero << json + read << 0 << "warning: every byte read is 0x00";
    QTest::newRow("zero chip, quiet") << true << zero << quiet + read << 0 << "";
    // A blank chip is said in the report's note, and is no warning.
    QTest::newRow("blank chip") << true << blank << read << 0 << "";
    QTest::newRow("ok") << true << filled << read << 0 << "";
}

void TestCliErrors::boxLineOnStandardError()
{
    QFETCH(bool, box);
    QFETCH(QStringList, sim);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, line);
    // Declared outside the if so that the simulator lives until the function returns; inside it,
    // the box would be gone before the program runs.
    SimProcess simulated;
    if (box)
        QVERIFY(simulated.start(path("box"), inFolder(sim)));

    // The simulator puts its link at this same path, so rows with and without a box use one
    // command line.
    const CliResult run = runCli(QStringList{"--port", path("box")} + inFolder(arguments), config());
    QCOMPARE(run.status, status);
    const QStringList lines = linesOfPort(run.err, path("box"));
    if (line.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(run.err));
    } else {
        // Exactly one line, so a failure reported twice fails as well. QCOMPARE returns on a
        // mismatch, which also keeps lines[0] from being read on an empty list.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral(": ") + line), qPrintable(lines[0]));
    }
    // Standard output holds the report alone: JSON that parses, or the
    // report's lines, never a line for the operator.
    QVERIFY2(!run.text().contains("zazovod-cli:"), run.out.constData());
    if (arguments.contains("--json"))
        QCOMPARE(run.onlyBox()["port"].toString(), path("box"));
}

void TestCliErrors::refusalOnStandardError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown command") << QStringList{"--chip", "24C02", "burn"} << "unknown-command";
    QTest::newRow("unknown chip") << QStringList{"--sim", "--chip", "24C99", "read", "@x.bin"} << "unknown-chip";
    // A 24C01 holds 128 bytes and other.bin has 256.
    QTest::newRow("file too large") << QStringList{"--sim", "--chip", "24C01", "program", "@other.bin"}
                                    << "file-refused";
}

void TestCliErrors::refusalOnStandardError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    // Both forms must give the same status and a single prefixed line; only standard output
    // differs.
    for (const bool json : {false, true}) {
        const CliResult run =
            runCli((json ? QStringList{"--json"} : QStringList{}) + inFolder(arguments), config());
        QCOMPARE(run.status, 2);
        // One line says why; a usage error as text adds where help is.
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression("^zazovod-cli: "));
        QCOMPARE(lines.size(), 1);
        if (json) {
            const QJsonObject refusal = run.error();
            QCOMPARE(refusal["reason"].toString(), reason);
            // The JSON message may span several lines while standard error gets one, so line
            // breaks become spaces before comparing: "a\nb" is expected as "zazovod-cli: a b".
            QCOMPARE(lines[0], QStringLiteral("zazovod-cli: ") + refusal["message"].toString().replace(u'\n', u' '));
        } else {
            QVERIFY(run.out.isEmpty());
        }
    }
}

void TestCliErrors::inputFileProblems_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("said"); // a part of the one line on standard error

    QTest::newRow("missing") << "24C02" << "@missing.bin"
                             << "missing.bin: error opening the file: there is no such file (No such file or directory)";
    QTest::newRow("folder") << "24C02" << "@folder" << "folder: error opening the file: it is a folder, not a file "
                                                      "(Is a directory)";
    // other.bin is a regular file, so using it as a folder in a path fails differently from a
    // missing file.
    QTest::newRow("below a file") << "24C02" << "@other.bin/x.bin"
                                  << "x.bin: error opening the file: a part of its path is not a folder (Not a "
                                     "directory)";
    QTest::newRow("no permission") << "24C02" << "@secret.bin"
                                   << "secret.bin: error opening the file: this user may not read it (Permission "
                                      "denied)";
    QTest::newRow("empty") << "24C02" << "@empty.bin" << "empty.bin is empty: there is nothing to program";
    // The expected text stops at the bracket, leaving the system's own reason open.
    QTest::newRow("unreadable device") << "24C02" << "/proc/self/mem"
                                       << "/proc/self/mem: error opening the file: reading it failed (";
    // far.hex has one byte at 0x0100 and one at 0x01FF. It needs 512 bytes, which the 24C04 has
    // and the 24C02 with 256 has not.
    QTest::newRow("HEX past a 24C02") << "24C02" << "@far.hex"
                                      << "(the first at 0x100; the chip's last address is 0xFF); its data reaches "
                                         "0x01FF: the smallest I2C chip that holds it is 24C04";
    QTest::newRow("HEX past a 93C46") << "93C46x16" << "@far.hex"
                                      << "its data reaches 0x01FF: the smallest MicroWire chip that holds it is "
                                         "93C66x16";
    QTest::newRow("HEX past a 25010") << "25010" << "@far.hex"
                                      << "its data reaches 0x01FF: the smallest SPI chip that holds it is 25040";
    // The extended address record in huge.hex sets the upper 16 bits to 1, so its one byte lies at
    // 0x10000, just past the 24C512's last address.
    QTest::newRow("HEX past 64 KiB") << "24C512" << "@huge.hex"
                                     << "its data reaches past 0xFFFF: no I2C chip holds it";
}

void TestCliErrors::inputFileProblems()
{
    QFETCH(QString, chip);
    QFETCH(QString, file);
    QFETCH(QString, said);
    QVERIFY(QDir().mkpath(path("folder")));
    QVERIFY(writeFile(path("empty.bin"), {}));
    QVERIFY(writeFile(path("secret.bin"), pattern(256, 3)));
    // Takes away every permission, the owner's included, so opening fails even though this user
    // made the file.
    QVERIFY(QFile::setPermissions(path("secret.bin"), QFileDevice::Permissions{}));
    QVERIFY(writeFile(path("far.hex"), ":0101000000FE\n:0101FF0000FF\n:00000001FF\n"));
    QVERIFY(writeFile(path("huge.hex"), ":020000040001F9\n:0100000000FF\n:00000001FF\n"));
    // Skips this row alone; the others run as root too.
    if (file == "@secret.bin" && ::geteuid() == 0)
        QSKIP("root reads a file without read permission");

    const CliResult run = runCli({"--sim", "--chip", chip, "program", inFolder({file})[0]}, config());
    QCOMPARE(run.status, 2);
    // Unlike in refusalOnStandardError(), nothing is filtered: the whole of standard error must be
    // this one line, with no hint about help after it.
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(said), qPrintable(lines[0]));
}

QTEST_GUILESS_MAIN(TestCliErrors)
#include "tst_clierrors.moc"
