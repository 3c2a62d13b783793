// SPDX-License-Identifier: GPL-3.0-or-later
// Station mode on simulated boxes: a gang's numbers, the question before
// each chip, the end of the number range, a signal between chips, and what
// the operator reads after each round.

#include "CliProcess.h"
#include "ProductionLog.h"

#include "image/Crc32.h"
#include "sim/PseudoTerminal.h"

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
    const CliResult station = runCli(serialRun(gang + QStringList{"--repeat-count", "2"}, "le4@0x40:7"), config());
    QCOMPARE(station.status, 0);
    QStringList order;
    for (const QJsonValue &chip : station.json())
        order << QStringLiteral("%1:%2:%3").arg(chip["round"].toInt()).arg(chip["port"].toString()).arg(chip["serial"]["value"].toString());
    QCOMPARE(order, (QStringList{"1:COM1:10", "1:COM2:11", "1:COM3:12", "2:COM1:13", "2:COM2:14", "2:COM3:15"}));
    QCOMPARE(readFile(path("state")), QByteArray("16\n"));
}

void TestCliStation::asksBeforeEachChip_data()
{
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<int>("chips");
    QTest::newRow("Enter twice, then q") << QByteArray("\n\nq\n") << 3;
    QTest::newRow("q at once") << QByteArray("q\n") << 1;
    QTest::newRow("the input ends") << QByteArray() << 1;
    QTest::newRow("Enter, then the input ends") << QByteArray("\n") << 2;
    QTest::newRow("something else asks again") << QByteArray("next\n\nQUIT\n") << 2;
}

void TestCliStation::asksBeforeEachChip()
{
    QFETCH(QByteArray, answers);
    QFETCH(int, chips);
    const CliResult run = runCliWithInput(serialRun({"--repeat"}), config(), answers);
    QCOMPARE(run.status, 0);
    // A line per chip, as it is done, with its number.
    QCOMPARE(run.text().count(QRegularExpression(QStringLiteral("^PASS COM1  serial 0000100\\d  "),
                                                 QRegularExpression::MultilineOption)),
             chips);
    QCOMPARE(run.err.count(QStringLiteral("next chip: put it in and press Enter")),
             chips + answers.count("next\n"));
    QVERIFY2(run.text().contains(QStringLiteral("round %1: 1 pass, 0 fail\nshift: %1 pass, 0 fail, yield 100.0 %\n").arg(chips)),
             qPrintable(run.text()));
    QVERIFY2(run.err.contains(QStringLiteral("station ended after %1 %2: COM1 %1 ok, 0 failed")
                                  .arg(chips)
                                  .arg(chips == 1 ? QStringLiteral("chip") : QStringLiteral("chips"))),
             qPrintable(run.err));
    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), chips);
    QCOMPARE(lines.last()["round"].toInt(), chips);
    QCOMPARE(lines.last()["serial_value"].toInteger(), 1000 + chips - 1);
}

// Two numbers are left: two chips are done, the third is not touched and
// the run ends with status 2; the next run is refused before any box
// starts.
void TestCliStation::stopsAtTheRangeEnd()
{
    QVERIFY(writeFile(path("state"), "1002\n"));
    const QStringList last{"--serial-end", "1003", "--sim-memory", path("chip.bin")};
    const CliResult run = runCli(serialRun(last + QStringList{"--repeat-count", "5", "--json"}), config());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.json().size(), 2);
    QVERIFY2(run.err.contains(QStringLiteral("no serial number left: the next, 1004, is past the last, 1003")),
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
    cli.start(serialRun({"--repeat-count", "100000", "--quiet"}), config());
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
                                     + QStringList{"--chip", "24C02", "--repeat-count", "2", "program", path("image.bin"),
                                                   "--serial", "dec8@0x10:1000", "--serial-state", path("state"),
                                                   "--serial-overwrites"},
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

// A port that does not open gets its FAIL line before the first round, and
// the shift's yield counts only the chips: none was in that box.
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
    QCOMPARE(lines.mid(2, 2), (QStringList{"round 1: 1 pass, 0 fail", "shift: 1 pass, 0 fail, yield 100.0 %"}));
    QCOMPARE(lines.mid(5), (QStringList{"round 2: 1 pass, 0 fail", "shift: 2 pass, 0 fail, yield 100.0 %"}));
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

QTEST_GUILESS_MAIN(TestCliStation)
#include "tst_clistation.moc"
