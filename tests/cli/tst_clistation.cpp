// Station mode on simulated boxes: a gang's numbers, the question before
// each chip, the end of the number range, and a signal between chips.

#include "CliProcess.h"
#include "ProductionLog.h"

#include "image/Crc32.h"

#include <QTest>

#include <csignal>

class TestCliStation : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void gangGetsConsecutiveNumbers();
    void asksBeforeEachChip_data();
    void asksBeforeEachChip();
    void stopsAtTheRangeEnd();
    void signalEndsTheStationBetweenChips();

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
    // A text report per chip, as it is done.
    QCOMPARE(run.text().count(QStringLiteral("COM1  24C02  program  ok")), chips);
    QCOMPARE(run.err.count(QStringLiteral("next chip: put it in and press Enter")),
             chips + answers.count("next\n"));
    QVERIFY2(run.err.contains(QStringLiteral("chip %1: COM1 %1 ok, 0 failed").arg(chips)), qPrintable(run.err));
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

QTEST_GUILESS_MAIN(TestCliStation)
#include "tst_clistation.moc"
