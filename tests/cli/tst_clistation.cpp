// SPDX-License-Identifier: GPL-3.0-or-later
// Station mode on simulated boxes: a gang's numbers, the question before
// each round, keys typed during a round, chips that already hold a number,
// a box that goes away and comes back, the end of the number range, a
// signal between chips, and what the operator reads after each round.
//
// A simulated box keeps one chip: a station that runs several rounds on it
// numbers the same chip again, and says so with --renumber.

#include "CliProcess.h"
#include "ProductionLog.h"
#include "StationOperator.h"

#include "image/Crc32.h"
#include "sim/PseudoTerminal.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

class TestCliStation : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void gangGetsConsecutiveNumbers();
    void asksBeforeEachChip_data();
    void asksBeforeEachChip();
    void stopsAtTheRangeEnd();
    void signalEndsTheStationBetweenChips();
    void operatorSeesEachRound_data();
    void operatorSeesEachRound();
    void portThatDoesNotOpenIsNoChip();
    void colourAndBellOnATerminal_data();
    void colourAndBellOnATerminal();
    void refusedChipIsYellowWithoutTheBell();

    void threeQuickEntersRunOneRound();
    void chipThatHoldsANumberIsRefused_data();
    void chipThatHoldsANumberIsRefused();
    void refusedChipInAGangTakesNoNumber();
    void refusedChipInTheJsonReport();
    void boxThatGoesAwayComesBack();
    void numbersUsedUpAreNoFailure_data();
    void numbersUsedUpAreNoFailure();

private:
    QStringList serialRun(const QStringList &extra, const QString &field = QStringLiteral("dec8@0x10:1000")) const
    {
        // The image is data throughout: the number is written over it on purpose.
        return QStringList{"--sim", "--chip", "24C02", "program", path("image.bin"), "--serial", field,
                           "--serial-state", path("state"), "--log", path("run.log"), "--serial-overwrites"}
               + extra;
    }
};

void TestCliStation::init()
{
    renewFolder();
    QVERIFY(writeFile(path("image.bin"), pattern(256, 9)));
}

// Three boxes take three consecutive numbers, in the order of the ports,
// and each verifies its own: the chip's CRC-32 is that of the file with
// the box's number in it.
void TestCliStation::gangGetsConsecutiveNumbers()
{
    const QStringList gang{"--port", "COM1", "--port", "COM2", "--port", "COM3", "--json"};
    const CliResult once = runCli(serialRun(gang, QStringLiteral("le4@0x40:7")), config());
    QCOMPARE(once.status, 0);
    const QJsonArray boxes = once.json();
    QCOMPARE(boxes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject box = boxes[i].toObject();
        QCOMPARE(box["port"].toString(), QStringLiteral("COM%1").arg(i + 1));
        QCOMPARE(box["serial"]["value"].toString(), QString::number(7 + i));
        QCOMPARE(box["serial"]["text"].toString(), QString::number(7 + i).rightJustified(2, u'0') + QStringLiteral("000000"));
        QByteArray chip = pattern(256, 9);
        chip[0x40] = char(7 + i);
        chip[0x41] = chip[0x42] = chip[0x43] = 0;
        QCOMPARE(box["crc32"].toString(),
                 QStringLiteral("%1").arg(crc32(reinterpret_cast<const std::uint8_t *>(chip.constData()), 256), 8, 16,
                                          QLatin1Char('0')));
    }

    // Two rounds of the gang: the next six, three by three.
    const CliResult station =
        runCli(serialRun(gang + QStringList{"--repeat-count", "2", "--renumber"}, "le4@0x40:7"), config());
    QCOMPARE(station.status, 0);
    QStringList order;
    for (const QJsonValue &chip : station.json())
        order << QStringLiteral("%1:%2:%3").arg(chip["round"].toInt()).arg(chip["port"].toString()).arg(chip["serial"]["value"].toString());
    QCOMPARE(order, (QStringList{"1:COM1:10", "1:COM2:11", "1:COM3:12", "2:COM1:13", "2:COM2:14", "2:COM3:15"}));
    QCOMPARE(readFile(path("state")), QByteArray("16\n"));
}

void TestCliStation::asksBeforeEachChip_data()
{
    QTest::addColumn<QByteArrayList>("answers"); // typed one after each question
    QTest::addColumn<bool>("inputEnds");         // then the input ends
    QTest::addColumn<int>("chips");
    QTest::newRow("Enter twice, then q") << QByteArrayList{"\n", "\n", "q\n"} << false << 2;
    QTest::newRow("q at once") << QByteArrayList{"q\n"} << false << 0;
    QTest::newRow("the input ends") << QByteArrayList{} << true << 0;
    QTest::newRow("Enter, then the input ends") << QByteArrayList{"\n"} << true << 1;
    QTest::newRow("something else asks again") << QByteArrayList{"next\n", "\n", "QUIT\n"} << false << 1;
}

// The question comes before every round, the first too: no chip is run
// before the operator has put it in.
void TestCliStation::asksBeforeEachChip()
{
    QFETCH(QByteArrayList, answers);
    QFETCH(bool, inputEnds);
    QFETCH(int, chips);
    StationOperator station;
    station.onTerminal = !inputEnds;
    QVERIFY(station.start(serialRun({"--repeat", "--renumber"}), config()));
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QVERIFY2(station.waitForQuestion(static_cast<int>(i) + 1), qPrintable(station.err));
        if (i == 0)
            QVERIFY2(station.out.isEmpty(), station.out.constData()); // nothing ran before the first answer
        QVERIFY(station.type(answers[i]));
    }
    if (inputEnds) {
        QVERIFY(station.waitForQuestion(static_cast<int>(answers.size()) + 1));
        station.endInput();
    }
    const CliResult run = station.finish();
    QCOMPARE(run.status, 0);
    // A line per chip, as it is done, with its number.
    QCOMPARE(run.text().count(QRegularExpression(QStringLiteral("^PASS COM1  serial 0000100\\d  "),
                                                 QRegularExpression::MultilineOption)),
             chips);
    QCOMPARE(run.err.count(QStringLiteral("next chip: put it in and press Enter")),
             answers.size() + (inputEnds ? 1 : 0));
    if (chips > 0)
        QVERIFY2(run.text().contains(
                     QStringLiteral("round %1: 1 pass, 0 fail\nshift: %1 pass, 0 fail, yield 100.0 %\n").arg(chips)),
                 qPrintable(run.text()));
    QVERIFY2(run.err.contains(QStringLiteral("station ended after %1 %2: COM1 %1 ok, 0 failed")
                                  .arg(chips)
                                  .arg(chips == 1 ? QStringLiteral("chip") : QStringLiteral("chips"))),
             qPrintable(run.err));
    QList<QJsonObject> lines;
    if (chips == 0) {
        QVERIFY(!readRunLog(path("run.log"), &lines) || lines.isEmpty());
        return;
    }
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), chips);
    QCOMPARE(lines.last()["round"].toInt(), chips);
    QCOMPARE(lines.last()["serial_value"].toInteger(), 1000 + chips - 1);
}

// Three Enters 0.1 s apart (a bounce, an impatient operator) while a round
// of a gang runs: one round, one log line per box, and the question again.
void TestCliStation::threeQuickEntersRunOneRound()
{
    // A 24C16 on a paced line takes seconds a chip: the Enters come while
    // it runs.
    SimProcess boxes[2];
    QStringList gang;
    for (int i = 0; i < 2; ++i) {
        QVERIFY(boxes[i].start(path(QStringLiteral("box%1").arg(i + 1)), {"--paced", "--page-write-time", "5"}));
        gang << "--port" << boxes[i].link;
    }
    QVERIFY(writeFile(path("image.bin"), pattern(2048, 9)));
    StationOperator station;
    QVERIFY(station.start(gang
                              + QStringList{"--chip", "24C16", "program", path("image.bin"), "--serial",
                                            "dec8@0x10:1000", "--serial-state", path("state"), "--log", path("run.log"),
                                            "--serial-overwrites", "--repeat"},
                          config()));
    QVERIFY2(station.waitForQuestion(1), qPrintable(station.err));
    QVERIFY2(station.err.contains(QStringLiteral("next chips: put one into each of the 2 boxes and press Enter")),
             qPrintable(station.err));
    for (int enter = 0; enter < 3; ++enter) {
        if (enter > 0)
            QTest::qWait(100); // the keys' own rhythm, not a wait for the program
        QVERIFY(station.type("\n"));
    }
    QVERIFY2(station.waitForQuestion(2), qPrintable(station.err));
    QVERIFY(station.type("q\n"));
    const CliResult run = station.finish();
    QCOMPARE(run.status, 0);
    QVERIFY2(run.text().contains(QStringLiteral("round 1: 2 pass, 0 fail\n")), qPrintable(run.text()));
    QVERIFY2(!run.text().contains(QStringLiteral("round 2")), qPrintable(run.text()));
    QCOMPARE(station.questions(), 2);
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(readFile(path("state")), QByteArray("1002\n"));
}

// Two numbers are left: two chips are done, the third is not touched and
// the run ends with status 2; the next run is refused before any box
// starts.
void TestCliStation::stopsAtTheRangeEnd()
{
    QVERIFY(writeFile(path("state"), "1002\n"));
    const QStringList last{"--serial-end", "1003", "--sim-memory", path("chip.bin"), "--renumber"};
    const CliResult run = runCli(serialRun(last + QStringList{"--repeat-count", "5", "--json"}), config());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.json().size(), 2);
    QVERIFY2(run.err.contains(QStringLiteral("no serial number left: the next, 00001004, is past the last, 00001003")),
             qPrintable(run.err));
    QCOMPARE(readFile(path("state")), QByteArray("1004\n"));
    QCOMPARE(readFile(path("chip.bin")).mid(0x10, 8), QByteArray("00001003"));
    QVERIFY(QFile::remove(path("chip.bin")));

    const CliResult refused = runCli(serialRun(last + QStringList{"--json"}), config());
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.error()["reason"].toString(), QStringLiteral("serial-used-up"));
    QCOMPARE(refused.output()["status"].toInt(), 2);
    QVERIFY(!QFile::exists(path("chip.bin")));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 2);
}

// SIGINT in a long station: the chip under way ends, the station stops,
// and every number taken is in the log exactly once, none left out.
void TestCliStation::signalEndsTheStationBetweenChips()
{
    CliChild cli;
    cli.start(serialRun({"--repeat-count", "100000", "--quiet", "--renumber"}), config());
    QList<QJsonObject> lines;
    QTRY_VERIFY_WITH_TIMEOUT(readRunLog(path("run.log"), &lines) && lines.size() >= 3, 20000);
    QVERIFY(::kill(static_cast<pid_t>(cli.process.processId()), SIGINT) == 0);
    const CliResult run = cli.finish(20000);
    QCOMPARE(run.status, 128 + SIGINT);
    QVERIFY(readRunLog(path("run.log"), &lines));
    const qint64 next = readFile(path("state")).trimmed().toLongLong();
    QCOMPARE(lines.size(), next - 1000);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i]["serial_value"].toInteger(), 1000 + i);
    QVERIFY(lines.last()["result"].toString() == QStringLiteral("ok")
            || lines.last()["result"].toString() == QStringLiteral("interrupted"));
}

namespace {
// The lines a terminal shows of `text`: without the escape sequences that
// colour them or move the cursor, and without the bell.
QStringList shownLines(const QString &text)
{
    QString shown = text;
    shown.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]")));
    shown.remove(u'\a');
    return shown.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
}

// Runs zazovod-cli to its end with standard output and standard error on one
// pseudo-terminal, as an operator's terminal; what it was shown.
QByteArray runOnATerminal(const QStringList &arguments, const QString &config, CliResult *run)
{
    PseudoTerminal terminal;
    QString error;
    if (!terminal.open(&error))
        return {};
    ::fcntl(terminal.masterFd(), F_SETFL, ::fcntl(terminal.masterFd(), F_GETFL) | O_NONBLOCK);
    CliChild cli;
    cli.process.setStandardOutputFile(terminal.path());
    cli.process.setStandardErrorFile(terminal.path());
    cli.start(arguments, config);
    QByteArray shown;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(terminal.masterFd(), buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
    };
    while (!cli.process.waitForFinished(50))
        drain();
    *run = cli.finish();
    drain();
    return shown;
}
} // namespace

void TestCliStation::operatorSeesEachRound_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("text") << QStringList{};
    QTest::newRow("json") << QStringList{"--json"};
    QTest::newRow("quiet") << QStringList{"-q"};
}

// A gang of four boxes with long device names, the second and the fourth
// failing their first chip: after each round a short line per box, the round and the shift, each
// within 80 columns; no colour and no bell into a pipe. With --json the lines
// go to standard error; -q keeps to the failures' report lines.
void TestCliStation::operatorSeesEachRound()
{
    QFETCH(QStringList, options);
    SimProcess boxes[4];
    QStringList gang;
    for (int i = 0; i < 4; ++i) {
        const QStringList fault{"--fault", "error-code", "--fault-at", "5", "--error-code", "13"};
        QVERIFY(boxes[i].start(path(QStringLiteral("usb-Zazovod_Programmer_000%1-if00-port0").arg(i + 1)),
                               i % 2 == 1 ? fault : QStringList{}));
        gang << "--port" << boxes[i].link;
    }
    const CliResult run = runCli(gang + options
                                     + QStringList{"--chip", "24C02", "--repeat-count", "2", "program",
                                                   path("image.bin"), "--serial", "dec8@0x10:1000", "--serial-state",
                                                   path("state"), "--serial-overwrites", "--renumber"},
                                 config());
    QCOMPARE(run.status, 4);
    QVERIFY(!run.text().contains(u'\x1b') && !run.text().contains(u'\a'));
    QVERIFY(!run.err.contains(u'\x1b') && !run.err.contains(u'\a'));

    if (options.contains("-q")) {
        // The reports of the chips that failed, as before (each long port
        // name on a line of its own), and each round's count.
        const QStringList lines = run.text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        for (int failed = 0; failed < 2; ++failed) {
            QCOMPARE(lines[failed * 2], boxes[failed * 2 + 1].link);
            QVERIFY2(lines[failed * 2 + 1].startsWith(QStringLiteral("  24C02  program  error")),
                     qPrintable(lines[failed * 2 + 1]));
        }
        QCOMPARE(lines.mid(4), (QStringList{"2 of 4 boxes ok", "4 of 4 boxes ok"}));
        return;
    }
    const bool json = options.contains("--json");
    if (json)
        QCOMPARE(run.json().size(), 8);
    QStringList lines;
    for (const QString &line : (json ? run.err : run.text()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(QStringLiteral("zazovod-cli: ")))
            lines << line;
    }
    QCOMPARE(lines.size(), 12);
    const QString box = QStringLiteral("^(PASS|FAIL) …mer_000%1-if00-port0  ");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) {
            const QString &line = lines[round * 6 + i];
            QVERIFY2(line.contains(QRegularExpression(box.arg(i + 1))), qPrintable(line));
            const bool fails = round == 0 && i % 2 == 1;
            QVERIFY2(line.startsWith(fails ? QStringLiteral("FAIL") : QStringLiteral("PASS")), qPrintable(line));
            const QString brief = fails ? QStringLiteral("  box error 13$")
                                        : QStringLiteral("  serial %1  \\d+\\.\\d\\d s$")
                                              .arg(1000 + round * 4 + i, 8, 10, QLatin1Char('0'));
            QVERIFY2(line.contains(QRegularExpression(brief)), qPrintable(line));
        }
    }
    // Both failures would pass 80 columns: the first, and how many more.
    QCOMPARE(lines[4], QStringLiteral("round 1: 2 pass, 2 fail (…mer_0002-if00-port0: box error 13, 1 more)"));
    QCOMPARE(lines[5], QStringLiteral("shift: 2 pass, 2 fail, yield 50.0 %"));
    QCOMPARE(lines[10], QStringLiteral("round 2: 4 pass, 0 fail"));
    QCOMPARE(lines[11], QStringLiteral("shift: 6 pass, 2 fail, yield 75.0 %"));
    for (const QString &line : lines)
        QVERIFY2(line.size() < 80, qPrintable(line));
}

// A port that does not open gets its FAIL line before the first round, each
// round counts it as away, and the shift's yield counts only the chips:
// none was in that box.
void TestCliStation::portThatDoesNotOpenIsNoChip()
{
    SimProcess box;
    QVERIFY(box.start(path("box")));
    const CliResult run = runCli({"--port", box.link, "--port", path("unplugged"), "--chip", "24C02", "--repeat-count",
                                  "2", "program", path("image.bin")},
                                 config());
    QCOMPARE(run.status, 3);
    QStringList lines = run.text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    QVERIFY2(lines[0].startsWith(QStringLiteral("FAIL ")) && lines[0].endsWith(QStringLiteral("unplugged  port did not open")),
             qPrintable(lines[0]));
    const QRegularExpression away(
        QStringLiteral("^round (\\d): 1 pass, 0 fail, 1 away: …\\S*unplugged port did not open$"));
    QVERIFY2(away.match(lines[2]).captured(1) == QLatin1String("1"), qPrintable(lines[2]));
    QVERIFY2(away.match(lines[5]).captured(1) == QLatin1String("2"), qPrintable(lines[5]));
    QCOMPARE(lines[3], QStringLiteral("shift: 1 pass, 0 fail, yield 100.0 %"));
    QCOMPARE(lines[6], QStringLiteral("shift: 2 pass, 0 fail, yield 100.0 %"));
}

void TestCliStation::colourAndBellOnATerminal_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("noColor");
    QTest::addColumn<QString>("line"); // how each chip's line begins
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("bell");
    const QStringList verify{"verify", "@image.bin"};
    const QString failed = QStringLiteral("FAIL COM1  verify: 256 bytes differ");
    QTest::newRow("pass: green, no bell") << QStringList{"blank"} << QByteArray() << "PASS COM1  " << true << false;
    QTest::newRow("fail: red and the bell") << verify << QByteArray() << failed << true << true;
    QTest::newRow("fail under NO_COLOR") << verify << QByteArray("1") << failed << false << true;
    QTest::newRow("fail with --quiet-bell") << verify + QStringList{"--quiet-bell"} << QByteArray() << failed << true
                                            << false;
}

// An operator's terminal: PASS in green, FAIL in red (not under NO_COLOR),
// and a bell when a chip fails unless --quiet-bell.
void TestCliStation::colourAndBellOnATerminal()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, noColor);
    QFETCH(QString, line);
    QFETCH(bool, colour);
    QFETCH(bool, bell);
    qputenv("TERM", "xterm");
    if (noColor.isEmpty())
        qunsetenv("NO_COLOR");
    else
        qputenv("NO_COLOR", noColor);
    CliResult run;
    const QString terminal = QString::fromUtf8(
        runOnATerminal(inFolder(QStringList{"--sim", "--chip", "24C02", "--repeat-count", "2"} + command), config(), &run));
    qunsetenv("NO_COLOR");
    QCOMPARE(run.status, command.contains("verify") ? 1 : 0);
    const QStringList lines = shownLines(terminal);
    QVERIFY2(lines.filter(QRegularExpression(u'^' + QRegularExpression::escape(line))).size() == 2, qPrintable(terminal));
    const QString word = line.left(4);
    const QString painted = (word == QLatin1String("PASS") ? QStringLiteral("\x1b[1;32m") : QStringLiteral("\x1b[1;31m"))
                            + word + QStringLiteral("\x1b[0m");
    QCOMPARE(terminal.count(painted), colour ? 2 : 0);
    QCOMPARE(terminal.count(u'\a'), bell ? 2 : 0);
    for (const QString &shown : lines) {
        if (!shown.startsWith(QStringLiteral("zazovod-cli: ")))
            QVERIFY2(shown.size() < 80, qPrintable(shown));
    }
}

// The simulated box keeps its chip: the second round finds the first
// one's number in it. On a terminal its SKIP is yellow, and no bell rings:
// nothing failed.
void TestCliStation::refusedChipIsYellowWithoutTheBell()
{
    qputenv("TERM", "xterm");
    qunsetenv("NO_COLOR");
    CliResult run;
    const QString terminal = QString::fromUtf8(runOnATerminal(
        inFolder({"--sim", "--chip", "24C02", "--repeat-count", "2", "program", "@image.bin", "--serial",
                  "dec8@0x10:1000", "--serial-state", "@state", "--serial-overwrites"}),
        config(), &run));
    QCOMPARE(run.status, 1);
    QCOMPARE(terminal.count(QStringLiteral("\x1b[1;32mPASS\x1b[0m")), 1);
    QCOMPARE(terminal.count(QStringLiteral("\x1b[1;33mSKIP\x1b[0m COM1  already numbered: serial 00001000")), 1);
    QCOMPARE(terminal.count(u'\a'), 0);
    QVERIFY2(shownLines(terminal).contains(QStringLiteral("round 2: 0 pass, 0 fail, 1 refused")), qPrintable(terminal));
}

void TestCliStation::chipThatHoldsANumberIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("held"); // the chip's bytes there before the run
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("refusedAs"); // the number the operator's line names; empty: the chip runs
    const QString dec = QStringLiteral("dec8@0x10:1000");
    const QByteArray blank(8, char(0xFF));
    QTest::newRow("dec8 in its range") << dec << 0x10 << QByteArray("00001005") << QStringList{} << "serial 00001005";
    QTest::newRow("dec8 below START") << dec << 0x10 << QByteArray("00000999") << QStringList{} << "";
    QTest::newRow("dec8 past --serial-end")
        << dec << 0x10 << QByteArray("00002000") << QStringList{"--serial-end", "1999"} << "";
    QTest::newRow("dec8 blank") << dec << 0x10 << blank << QStringList{} << "";
    QTest::newRow("dec8 not digits") << dec << 0x10 << QByteArray("0000100A") << QStringList{} << "";
    QTest::newRow("prefix") << "dec6@0x10:1000,prefix=SN-" << 0x10 << QByteArray("SN-001234") << QStringList{}
                            << "serial SN-001234";
    QTest::newRow("another prefix") << "dec6@0x10:1000,prefix=SN-" << 0x10 << QByteArray("XX-001234") << QStringList{}
                                    << "";
    QTest::newRow("hex on its step") << "hex4@0x20:0x0A00+2" << 0x20 << QByteArray("0A04") << QStringList{}
                                     << "serial 0A04";
    QTest::newRow("hex off its step") << "hex4@0x20:0x0A00+2" << 0x20 << QByteArray("0A03") << QStringList{} << "";
    QTest::newRow("hex in small letters") << "hex4@0x20:0x0A00+2" << 0x20 << QByteArray("0a04") << QStringList{} << "";
    QTest::newRow("le4") << "le4@0x40:7" << 0x40 << QByteArray::fromHex("09000000") << QStringList{}
                         << "serial 09000000";
    QTest::newRow("be2") << "be2@0x7E:500" << 0x7E << QByteArray::fromHex("01f4") << QStringList{} << "serial 01F4";
    QTest::newRow("bcd3") << "bcd3@0x40:123456" << 0x40 << QByteArray::fromHex("123499") << QStringList{}
                          << "serial 123499";
    QTest::newRow("bcd3 not digits") << "bcd3@0x40:123456" << 0x40 << QByteArray::fromHex("123a00") << QStringList{}
                                     << "";
    QTest::newRow("mac in its block") << "mac@0xFA:00-11-22-00-00-00" << 0xFA << QByteArray::fromHex("001122000005")
                                      << QStringList{} << "mac 00-11-22-00-00-05";
    QTest::newRow("mac of another block")
        << "mac@0xFA:00-11-22-00-00-00" << 0xFA << QByteArray::fromHex("001123000005") << QStringList{} << "";
    QTest::newRow("--renumber") << dec << 0x10 << QByteArray("00001005") << QStringList{"--renumber"} << "";
}

// Each box reads its fields' bytes before a number is taken: a chip that
// holds a number the field could have issued is refused (its line names
// the number), takes no number and is logged as refused; the chip and the
// state file are as they were. Any other chip is programmed.
void TestCliStation::chipThatHoldsANumberIsRefused()
{
    QFETCH(QString, field);
    QFETCH(int, address);
    QFETCH(QByteArray, held);
    QFETCH(QStringList, options);
    QFETCH(QString, refusedAs);
    QByteArray chip(65536, char(0xFF));
    chip.replace(address, held.size(), held);
    QVERIFY(writeFile(path("chip.bin"), chip));
    const CliResult run =
        runCli(serialRun(QStringList{"--sim-memory", path("chip.bin"), "--repeat-count", "1"} + options, field),
               config());
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    if (refusedAs.isEmpty()) {
        QCOMPARE(run.status, 0);
        QCOMPARE(lines[0]["result"].toString(), QStringLiteral("ok"));
        QVERIFY(readFile(path("chip.bin")) != chip);
        QVERIFY(!readFile(path("state")).isEmpty());
        return;
    }
    QCOMPARE(run.status, 1);
    QVERIFY2(
        run.text().startsWith(
            QStringLiteral("SKIP COM1  already numbered: %1\nround 1: 0 pass, 0 fail, 1 refused\n").arg(refusedAs)),
        qPrintable(run.text()));
    QVERIFY2(run.text().contains(QStringLiteral("shift: 0 pass, 0 fail")), qPrintable(run.text()));
    QCOMPARE(lines[0]["result"].toString(), QStringLiteral("refused"));
    QCOMPARE(lines[0]["reason"].toString(), QStringLiteral("already-numbered"));
    QVERIFY2(lines[0]["message"].toString().contains(QStringLiteral("the chip already holds %1").arg(refusedAs)),
             qPrintable(lines[0]["message"].toString()));
    QCOMPARE(readFile(path("chip.bin")), chip);
    QVERIFY(readFile(path("state")).isEmpty()); // no number was taken
}

// A gang of three whose middle chip already holds a number: the other two
// take the next two numbers, one after the other, and the round counts the
// middle one as refused.
void TestCliStation::refusedChipInAGangTakesNoNumber()
{
    QByteArray numbered(65536, char(0xFF));
    numbered.replace(0x10, 8, "00000998");
    QVERIFY(writeFile(path("chip2.bin"), numbered));
    SimProcess boxes[3];
    QStringList gang;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(boxes[i].start(path(QStringLiteral("box%1").arg(i + 1)),
                               {"--memory", path(QStringLiteral("chip%1.bin").arg(i + 1))}));
        gang << "--port" << boxes[i].link;
    }
    QVERIFY(writeFile(path("state"), "1000\n"));
    const CliResult run = runCli(gang + QStringList{"--chip", "24C02", "program", path("image.bin"), "--serial",
                                                    "dec8@0x10:900", "--serial-state", path("state"), "--log",
                                                    path("run.log"), "--serial-overwrites", "--repeat-count", "1"},
                                 config());
    QCOMPARE(run.status, 1);
    QStringList lines = run.text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    for (QString &line : lines)
        line.replace(QRegularExpression(QStringLiteral("^(\\S+) \\S*box")), QStringLiteral("\\1 box"));
    QVERIFY2(lines[0].startsWith(QStringLiteral("PASS box1  serial 00001000  ")), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("SKIP box2  already numbered: serial 00000998"));
    QVERIFY2(lines[2].startsWith(QStringLiteral("PASS box3  serial 00001001  ")), qPrintable(lines[2]));
    QCOMPARE(lines[3], QStringLiteral("round 1: 2 pass, 0 fail, 1 refused"));
    QCOMPARE(lines[4], QStringLiteral("shift: 2 pass, 0 fail, yield 100.0 %"));
    QCOMPARE(readFile(path("state")), QByteArray("1002\n"));
    for (SimProcess &box : boxes)
        box.stop();
    QCOMPARE(readFile(path("chip2.bin")), numbered);
    QCOMPARE(readFile(path("chip3.bin")).mid(0x10, 8), QByteArray("00001001"));
}

// A single run on a chip that holds a number: the JSON report says
// refused, and the summary counts it apart from the failures.
void TestCliStation::refusedChipInTheJsonReport()
{
    QByteArray chip(65536, char(0xFF));
    chip.replace(0x10, 8, "00001000");
    QVERIFY(writeFile(path("chip.bin"), chip));
    const CliResult run = runCli(serialRun({"--sim-memory", path("chip.bin"), "--json"}), config());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.output()["status"].toInt(), 1);
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("refused"));
    QCOMPARE(box["reason"].toString(), QStringLiteral("already-numbered"));
    QCOMPARE(box["pages_written"].toInt(), 0);
    QVERIFY(box["serial"].isNull());
    QCOMPARE(run.output()["summary"].toObject(), (QJsonObject{{"total", 1}, {"ok", 0}, {"failed", 0}, {"refused", 1}}));
    QCOMPARE(readFile(path("chip.bin")), chip);
}

// A box whose simulator goes away fails its chip, is away in the next
// rounds (the round lines and the question say so) and rejoins, settled
// again, once its device is back.
void TestCliStation::boxThatGoesAwayComesBack()
{
    SimProcess first;
    SimProcess second;
    QVERIFY(first.start(path("boxA")));
    QVERIFY(second.start(path("boxB")));
    StationOperator station;
    QVERIFY(station.start({"--port", first.link, "--port", second.link, "--chip", "24C02", "program", path("image.bin"),
                           "--serial", "dec8@0x10:1000", "--serial-state", path("state"), "--log", path("run.log"),
                           "--serial-overwrites", "--renumber", "--repeat"},
                          config()));
    const auto round = [&station](int question) { return station.type("\n") && station.waitForQuestion(question); };
    QVERIFY2(station.waitForQuestion(1) && round(2), qPrintable(station.err));
    QVERIFY2(station.out.contains("round 1: 2 pass, 0 fail\n"), station.out.constData());

    second.stop(); // the box is unplugged
    QVERIFY2(round(3), qPrintable(station.err));
    const QRegularExpression failed(QStringLiteral("^FAIL …\\S*boxB  (.+)$"), QRegularExpression::MultilineOption);
    const QString why = failed.match(QString::fromUtf8(station.out)).captured(1);
    QVERIFY2(!why.isEmpty(), station.out.constData());
    QVERIFY2(station.err.contains(
                 QStringLiteral("next chips: put one into each of 1 of the 2 boxes and press Enter, ")),
             qPrintable(station.err));
    QVERIFY2(round(4), qPrintable(station.err));
    const QRegularExpression roundAway(
        QStringLiteral("^round (\\d): 1 pass, 0 fail, 1 away: …\\S*boxB %1$").arg(QRegularExpression::escape(why)),
        QRegularExpression::MultilineOption);
    QCOMPARE(roundAway.match(QString::fromUtf8(station.out)).captured(1), QStringLiteral("3"));

    QVERIFY(second.start(path("boxB"))); // plugged in again
    QVERIFY2(round(5), qPrintable(station.err));
    QVERIFY2(station.err.contains(QStringLiteral("boxB is back: it rejoins the station")), qPrintable(station.err));
    QVERIFY2(station.err.endsWith(QStringLiteral("next chips: put one into each of the 2 boxes and press Enter (q and "
                                                 "Enter: stop) ")),
             qPrintable(station.err));
    QVERIFY2(round(6), qPrintable(station.err));
    QVERIFY2(station.out.contains("round 5: 2 pass, 0 fail\n"), station.out.constData());
    QVERIFY(station.type("q\n"));
    const CliResult run = station.finish();
    QVERIFY2(run.status == 3 || run.status == 4, qPrintable(run.err));

    // Every chip of both boxes in the log, each number once.
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QStringList seen;
    for (const QJsonObject &line : lines)
        seen << QStringLiteral("%1 %2 %3")
                    .arg(line["round"].toInt())
                    .arg(line["port"].toString().endsWith(QLatin1String("boxA")) ? "A" : "B",
                         line["result"].toString());
    QCOMPARE(seen, (QStringList{"1 A ok", "1 B ok", "2 A ok", "2 B error", "3 A ok", "4 A ok", "5 A ok", "5 B ok"}));
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i]["serial_value"].toInteger(), 1000 + i);
}

void TestCliStation::numbersUsedUpAreNoFailure_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("shown"); // the operator's lines of the round
    QTest::addColumn<QString>("usedUp");    // what standard error says of it
    QTest::newRow("English") << "C.UTF-8"
                             << QStringList{"round 1: 2 pass, 0 fail, 1 not run",
                                            "shift: 2 pass, 0 fail, yield 100.0 %"}
                             << "serial numbers used up: the station stops before the next chip";
    QTest::newRow("Chinese") << "zh_CN.UTF-8"
                             << QStringList{"第 1 轮：2 通过，0 失败，1 未运行", "本班：2 通过，0 失败，良率 100.0 %"}
                             << "序列号已用完：工位在下一片芯片之前停止";
}

// Two numbers left for a gang of three: two chips are programmed, the
// third box is not run (no FAIL, no log line, not in the yield, its line in
// the operator's language), and the station stops with status 2.
void TestCliStation::numbersUsedUpAreNoFailure()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, shown);
    QFETCH(QString, usedUp);
    QVERIFY(writeFile(path("state"), "1002\n"));
    const CliResult run = runCli(serialRun({"--port", "COM1", "--port", "COM2", "--port", "COM3", "--serial-end",
                                            "1003", "--repeat-count", "3"}),
                                 config(), 120000, lang);
    QCOMPARE(run.status, 2);
    const QStringList lines = run.text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[0].startsWith(QStringLiteral("PASS COM1  ")) && lines[1].startsWith(QStringLiteral("PASS COM2  ")),
             qPrintable(run.text()));
    QCOMPARE(lines[2], QStringLiteral("SKIP COM3  ")
                           + (lang.startsWith(QLatin1String("zh")) ? QStringLiteral("未运行：号码已用完")
                                                                   : QStringLiteral("not run: numbers used up")));
    QCOMPARE(lines.mid(3), shown);
    QVERIFY2(run.err.contains(usedUp), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("serial-used-up")) && !run.text().contains(QStringLiteral("FAIL")),
             qPrintable(run.err));
    QList<QJsonObject> logged;
    QVERIFY(readRunLog(path("run.log"), &logged));
    QCOMPARE(logged.size(), 2);
    for (const QJsonObject &line : logged)
        QCOMPARE(line["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(readFile(path("state")), QByteArray("1004\n"));
}

QTEST_GUILESS_MAIN(TestCliStation)
#include "tst_clistation.moc"
