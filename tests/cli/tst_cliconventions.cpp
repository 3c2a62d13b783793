// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli behaves as flashrom, avrdude and minipro taught its users:
// standard output holds only the report while progress goes to standard
// error (bars on a terminal), program verifies unless told not to, the
// language follows the locale with stable reason keys, --json gives JSON
// also for a refusal, several boxes end with a summary, --format and
// --merge handle files as asked.

#include "CliProcess.h"
#include "TerminalOutput.h"

#include "texts/Texts.h"
#include "image/HexWriter.h"
#include "sim/PseudoTerminal.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

class TestCliConventions : public CliTestCase {
    Q_OBJECT
private slots:
    void init() { renewFolder(); }
    void progressBarsOnATerminal_data();
    void progressBarsOnATerminal();
    void failedReadBarEndsAtTheBytesRead();
    void portThatDoesNotOpenShowsNoEmptyBar();
    void progressElsewhere_data();
    void progressElsewhere();
    void languageFollowsTheLocale_data();
    void languageFollowsTheLocale();
    void refusalIsJsonWithJson();
    void jsonIndentedOnATerminal();
    void programVerifiesUnlessToldNot_data();
    void programVerifiesUnlessToldNot();
    void severalBoxesEndWithASummary();
    void formatOverridesTheExtension();
    void mergeKeepsTheChipWhereTheFileHasNoData();
};

namespace {
constexpr int kTerminalColumns = 60;

// The lines the terminal shows: each redraw's "\r ESC[2K" starts a line
// afresh, and escape sequences take no room.
QStringList shownLines(const QByteArray &terminal)
{
    QString text = QString::fromUtf8(terminal);
    text.replace(QRegularExpression(QStringLiteral("\x1b\\[[0-9]*[A-Za-z]")), QString());
    QStringList lines;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
        lines << line;
    return lines;
}

// The lines of the progress bars among them: a box that failed or warned
// has a line of its own there too ("zazovod-cli: PORT: ..."), which is not
// fitted to the terminal.
QStringList barLines(const QStringList &shown)
{
    QStringList bars;
    for (const QString &line : shown) {
        if (!line.startsWith(QStringLiteral("zazovod-cli: ")))
            bars << line;
    }
    return bars;
}

// Opens `terminal` for a program to write to, its master end read without
// blocking as the test drains it.
bool openWatchedTerminal(PseudoTerminal &terminal, QString *error)
{
    if (!terminal.open(error))
        return false;
    ::fcntl(terminal.masterFd(), F_SETFL, ::fcntl(terminal.masterFd(), F_GETFL) | O_NONBLOCK);
    return true;
}

// Runs zazovod-cli to its end with standard error on `terminal`; what the
// terminal was shown.
QByteArray runShowingErrors(const PseudoTerminal &terminal, const QStringList &arguments, const QString &config,
                            CliResult *run)
{
    CliChild cli;
    cli.process.setStandardErrorFile(terminal.path());
    cli.start(arguments, config);
    QByteArray shown;
    while (!cli.process.waitForFinished(50))
        shown += drain(terminal.masterFd());
    *run = cli.finish();
    return shown + drain(terminal.masterFd());
}
} // namespace

void TestCliConventions::progressBarsOnATerminal_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text report") << false;
    QTest::newRow("JSON report") << true;
}

// Standard error on a terminal 60 columns wide, standard output a pipe:
// the bars go to the terminal, fitted to it, and end marked ok; standard
// output holds the report alone.
void TestCliConventions::progressBarsOnATerminal()
{
    QFETCH(bool, json);
    PseudoTerminal terminal;
    QString error;
    QVERIFY2(openWatchedTerminal(terminal, &error), qPrintable(error));
    winsize size{};
    size.ws_col = kTerminalColumns;
    size.ws_row = 24;
    QVERIFY(::ioctl(terminal.masterFd(), TIOCSWINSZ, &size) == 0);

    // A chip all 0x00 makes the read warn.
    QVERIFY(writeFile(path("zero.bin"), QByteArray(65536, '\0')));
    QStringList arguments{"--sim", "--sim-memory", path("zero.bin"), "--chip", "24C512", "--port",
                          "/dev/serial/by-id/usb-Zazovod_Programmer_0001-if00-port0", "read", path("dump.bin")};
    if (json)
        arguments << "--json";
    CliResult run;
    const QByteArray shown = runShowingErrors(terminal, arguments, config(), &run);

    QCOMPARE(run.status, 0);
    if (json) {
        QCOMPARE(run.onlyBox()["result"].toString(), QStringLiteral("ok"));
    } else {
        // The report's lines and its warning, nothing of the progress; the
        // port's long name stands on a line of its own above its fields.
        const QStringList lines = run.text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("/dev/serial/by-id/usb-Zazovod_Programmer_0001-if00-port0"));
        QVERIFY2(lines[1].startsWith("  24C512  read  ok  65536 bytes"), qPrintable(lines[1]));
        QVERIFY(lines[2].startsWith("    warning: every byte read is 0x00"));
    }
    const QStringList lines = barLines(shownLines(shown));
    QVERIFY2(!lines.isEmpty(), shown.constData());
    for (const QString &line : lines)
        QVERIFY2(line.size() < kTerminalColumns, qPrintable(line));
    // The warning has its own line.
    QVERIFY2(shownLines(shown).contains(QStringLiteral(
                 "zazovod-cli: /dev/serial/by-id/usb-Zazovod_Programmer_0001-if00-port0: warning: every byte read is "
                 "0x00: is the chip in place and the right type chosen?")),
             shown.constData());
    // The port's long name is cut from the left; the last bar is complete.
    QVERIFY2(lines.last().startsWith(u'…') && lines.last().contains("[###")
                 && lines.last().contains("100% 65536/65536 B") && lines.last().endsWith(" ok"),
             qPrintable(lines.last()));
}

// The box refuses the first block read: the bar ends failed at the bytes
// really read, as the report says, not at the block asked for.
void TestCliConventions::failedReadBarEndsAtTheBytesRead()
{
    PseudoTerminal terminal;
    QString error;
    QVERIFY2(openWatchedTerminal(terminal, &error), qPrintable(error));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {"--fault", "error-code", "--fault-at", "1"}));

    CliResult run;
    const QByteArray shown =
        runShowingErrors(terminal, {"--port", sim.link, "--chip", "24C02", "--json", "read", path("dump.bin")},
                         config(), &run);

    QCOMPARE(run.status, 4);
    QCOMPARE(run.onlyBox()["bytes"].toInt(), 0);
    const QStringList lines = barLines(shownLines(shown));
    QVERIFY2(!lines.isEmpty(), shown.constData());
    QVERIFY2(lines.last().contains(" 0/256 B") && lines.last().endsWith(" failed"), qPrintable(lines.last()));
    // The failure has its own line after the bars.
    QVERIFY2(shownLines(shown).last().startsWith(QStringLiteral("zazovod-cli: %1: read error (box-error): ").arg(sim.link)),
             shown.constData());
}

// A port that does not open: its line on the terminal names the command and
// says failed, without a bar of 0 bytes out of 0.
void TestCliConventions::portThatDoesNotOpenShowsNoEmptyBar()
{
    PseudoTerminal terminal;
    QString error;
    QVERIFY2(openWatchedTerminal(terminal, &error), qPrintable(error));

    CliResult run;
    const QByteArray shown =
        runShowingErrors(terminal, {"--port", path("nothing"), "--chip", "24C02", "read", path("x.bin")}, config(), &run);
    QCOMPARE(run.status, 3);
    const QStringList lines = barLines(shownLines(shown));
    QVERIFY2(!lines.isEmpty(), shown.constData());
    QVERIFY2(lines.last().endsWith(QStringLiteral("nothing read failed")), qPrintable(lines.last()));
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QStringLiteral("0/0 B")) && !line.contains(u'['), qPrintable(line));
}

void TestCliConventions::progressElsewhere_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("progress"); // what standard error holds; empty: nothing
    QTest::newRow("a pipe: none") << QStringList{} << "";
    QTest::newRow("a pipe, asked for") << QStringList{"--progress"} << "COM1 read 100% 256/256 B\n";
    QTest::newRow("quiet") << QStringList{"--progress", "-q"} << "";
}

void TestCliConventions::progressElsewhere()
{
    QFETCH(QStringList, options);
    QFETCH(QString, progress);
    // A chip all 0x00 makes the read warn.
    QVERIFY(writeFile(path("zero.bin"), QByteArray(65536, '\0')));
    const CliResult run = runCli(
        QStringList{"--sim", "--sim-memory", path("zero.bin"), "--chip", "24C02", "read", path("dump.bin")} + options,
        config());
    QCOMPARE(run.status, 0);
    // A warning line follows the progress, unless quiet.
    const QString warning = QStringLiteral(
        "zazovod-cli: COM1: warning: every byte read is 0x00: is the chip in place and the right type chosen?\n");
    const bool quiet = options.contains("-q");
    QCOMPARE(run.err.endsWith(warning), !quiet);
    const QString err = quiet ? run.err : run.err.chopped(warning.size());
    if (progress.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(run.err));
    else
        QVERIFY2(err.startsWith("COM1 read 0% 0/256 B\n") && err.endsWith(progress), qPrintable(run.err));
    // Quiet prints no line of a box that succeeded.
    QCOMPARE(run.text().isEmpty(), options.contains("-q"));
}

void TestCliConventions::languageFollowsTheLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message");
    QTest::newRow("C") << "C.UTF-8" << Text(TextKey::SReadDone, Language::English);
    QTest::newRow("en_GB") << "en_GB.UTF-8" << Text(TextKey::SReadDone, Language::English);
    QTest::newRow("zh_CN") << "zh_CN.UTF-8" << Text(TextKey::SReadDone);
    // The Chinese texts are Simplified: traditional locales get English.
    QTest::newRow("zh_TW") << "zh_TW.UTF-8" << Text(TextKey::SReadDone, Language::English);
    QTest::newRow("zh_HK") << "zh_HK.UTF-8" << Text(TextKey::SReadDone, Language::English);
}

void TestCliConventions::languageFollowsTheLocale()
{
    QFETCH(QString, lang);
    QFETCH(QString, message);
    const CliResult run = runCli({"--sim", "--chip", "24C02", "--json", "read", path("dump.bin")}, config(), 20000, lang);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.onlyBox()["message"].toString(), message);
    QCOMPARE(run.onlyBox()["reason"].toString(), QStringLiteral("done"));
    // The note of an all-0xFF chip is the command line's own text, in the
    // same language.
    const QString note = run.onlyBox()["notes"][0]["message"].toString();
    QCOMPARE(note.contains(QStringLiteral("芯片是空的")), lang.startsWith("zh_CN"));
}

// A script that asked for JSON gets JSON, also when the run does not start.
void TestCliConventions::refusalIsJsonWithJson()
{
    const CliResult usage = runCli({"--json", "--chip", "24C02", "burn"}, config());
    QCOMPARE(usage.status, 2);
    const QJsonObject object = usage.output();
    QCOMPARE(object["schema"].toInt(), 1);
    QVERIFY(object["command"].isNull());
    QCOMPARE(usage.error()["reason"].toString(), QStringLiteral("unknown-command"));
    QCOMPARE(object["status"].toInt(), 2);
    QVERIFY(object["summary"].isNull());
    QCOMPARE(object["boxes"].toArray().size(), 0);
    QVERIFY(usage.error()["message"].toString().contains("unknown command \"burn\""));
    // Standard error says it too, on one line, for a script that sends
    // standard output elsewhere.
    QCOMPARE(usage.err, QStringLiteral("zazovod-cli: %1\n").arg(usage.error()["message"].toString()));

    QVERIFY(writeFile(path("bad.hex"), ":0300300002337A00\n:00000001FF\n"));
    const CliResult refused = runCli({"--json", "--sim", "--chip", "24C02", "program", path("bad.hex")}, config());
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.error()["reason"].toString(), QStringLiteral("file-refused"));
    QCOMPARE(refused.output()["command"].toString(), QStringLiteral("program"));

    // Without --json the refusal stays a line on standard error.
    const CliResult plain = runCli({"--chip", "24C02", "burn"}, config());
    QVERIFY(plain.out.isEmpty());
    QVERIFY(plain.err.startsWith("zazovod-cli: unknown command"));
}

// JSON for a person reading it on a terminal is indented; on a pipe it is
// one line (TestCliJson).
void TestCliConventions::jsonIndentedOnATerminal()
{
    PseudoTerminal terminal;
    QString error;
    QVERIFY2(openWatchedTerminal(terminal, &error), qPrintable(error));
    CliChild cli;
    cli.process.setStandardOutputFile(terminal.path());
    cli.keepsJson = false;
    cli.start({"--sim", "--chip", "24C02", "--json", "blank"}, config());
    QByteArray shown;
    while (!cli.process.waitForFinished(50))
        shown += drain(terminal.masterFd());
    CliResult run = cli.finish();
    shown += drain(terminal.masterFd());
    QCOMPARE(run.status, 0);
    const QString text = QString::fromUtf8(shown).remove(u'\r');
    run.out = text.toUtf8();
    keepJsonOutput(cli.arguments, run);
    QVERIFY2(text.startsWith(QStringLiteral("{\n    \"boxes\": [\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\n    \"schema\": 1,\n")), qPrintable(text));
    QVERIFY(QJsonDocument::fromJson(text.toUtf8()).isObject());
}

void TestCliConventions::programVerifiesUnlessToldNot_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("verified");
    QTest::newRow("program") << QStringList{} << true;
    QTest::newRow("program --verify") << QStringList{"--verify"} << true;
    QTest::newRow("program --no-verify") << QStringList{"--no-verify"} << false;
}

void TestCliConventions::programVerifiesUnlessToldNot()
{
    QFETCH(QStringList, options);
    QFETCH(bool, verified);
    QVERIFY(writeFile(path("image.bin"), pattern(256, 4)));
    const CliResult run =
        runCli(QStringList{"--sim", "--chip", "24C02", "--json", "program", path("image.bin")} + options, config());
    QCOMPARE(run.status, 0);
    const QString message = run.onlyBox()["message"].toString();
    QCOMPARE(message.endsWith(Text(TextKey::SVerifyOk, Language::English)), verified);
    QCOMPARE(run.onlyBox()["file"].toString(), path("image.bin"));
    QCOMPARE(run.onlyBox()["file_size"].toInt(), 256);
}

void TestCliConventions::severalBoxesEndWithASummary()
{
    const CliResult run = runCli({"--sim", "--port", "COM1", "--port", "/dev/serial/by-id/usb-long-name", "--chip",
                                  "24C02", "blank"},
                                 config());
    QCOMPARE(run.status, 0);
    const QStringList lines = run.text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[3], QStringLiteral("2 of 2 boxes ok"));
    // A long port name stands on a line of its own, so that it does not
    // push every line to its width; the columns line up: the chip stands at
    // the same place on both lines, right after the short port's name.
    QVERIFY2(lines[0].startsWith("COM1  24C02  blank"), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("/dev/serial/by-id/usb-long-name"));
    QCOMPARE(lines[0].indexOf("24C02"), lines[2].indexOf("24C02"));
    QVERIFY2(lines[2].trimmed().startsWith("24C02  blank"), qPrintable(lines[2]));
}

void TestCliConventions::formatOverridesTheExtension()
{
    const QByteArray data = pattern(256, 8);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(data)));
    const CliResult read = runCli({"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "read",
                                   path("dump.bin"), "--format", "hex"},
                                  config());
    QCOMPARE(read.status, 0);
    const QByteArray hex = readFile(path("dump.bin"));
    QCOMPARE(hex, intelHexText(reinterpret_cast<const std::uint8_t *>(data.constData()), 256));

    // The HEX text under another name programs as HEX when told so.
    QVERIFY(writeFile(path("firmware.txt"), hex));
    QVERIFY(writeFile(path("chip.bin"), chipMemory(QByteArray(256, char(0xFF)))));
    const CliResult program = runCli({"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "program",
                                      path("firmware.txt"), "--format", "hex"},
                                     config());
    QVERIFY2(program.status == 0, qPrintable(program.err + program.text()));
    QCOMPARE(readFile(path("chip.bin")).left(256), data);
}

void TestCliConventions::mergeKeepsTheChipWhereTheFileHasNoData()
{
    const QByteArray chip = pattern(256, 5);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(chip)));
    // Four bytes at 0x10 and one at 0xF0.
    QVERIFY(writeFile(path("patch.hex"), ":0400100001020304E2\n:0100F000AA65\n:00000001FF\n"));
    const CliResult run = runCli({"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "--json", "program",
                                  path("patch.hex"), "--merge"},
                                 config());
    QVERIFY2(run.status == 0, qPrintable(run.err + run.text()));
    QByteArray expected = chip;
    expected.replace(0x10, 4, QByteArray("\x01\x02\x03\x04", 4));
    expected[0xF0] = char(0xAA);
    QCOMPARE(readFile(path("chip.bin")).left(256), expected);

    // A binary file has a byte for every address: nothing to merge.
    QVERIFY(writeFile(path("image.bin"), chip));
    const CliResult binary = runCli({"--sim", "--chip", "24C02", "program", path("image.bin"), "--merge"}, config());
    QCOMPARE(binary.status, 2);
    QVERIFY(binary.err.contains("--merge needs an Intel HEX file"));
}

QTEST_GUILESS_MAIN(TestCliConventions)
#include "tst_cliconventions.moc"
