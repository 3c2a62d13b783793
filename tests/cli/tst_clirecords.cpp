// SPDX-License-Identifier: GPL-3.0-or-later
// The records of a production run keep their word: the log and the state
// file are never another file of the run, the log only grows, a state file
// that went back issues no number twice, and each log line says what was
// checked on the chip. Every case is a run of zazovod-cli on simulated
// boxes.

#include "CliProcess.h"
#include "ProductionLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

class TestCliRecords : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void logAndStateAreFilesOfTheirOwn_data();
    void logAndStateAreFilesOfTheirOwn();
    void notALogIsLeftAlone_data();
    void notALogIsLeftAlone();
    void tornLastLineIsKept_data();
    void tornLastLineIsKept();
    void stateBehindTheLogIsRefused_data();
    void stateBehindTheLogIsRefused();
    void unreadableLogLineStopsTheNumbers();
    void stateChangedDuringTheStation_data();
    void stateChangedDuringTheStation();
    void logLineSaysWhatWasChecked_data();
    void logLineSaysWhatWasChecked();

private:
    QStringList serialRun(const QStringList &extra, const QString &field = QStringLiteral("dec8@0x10:1000")) const
    {
        // The image has data everywhere: the field is meant to go over it.
        return QStringList{"--sim", "--chip", "24C02", "program", path("image.bin"), "--serial", field,
                           "--serial-state", path("state"), "--log", path("run.log"), "--serial-overwrites",
                           "--renumber"} // the simulated box keeps its one chip
               + extra;
    }
    // Three chips from 1000: the state says 1003, the log holds 1000..1002.
    void issueThree()
    {
        const CliResult run = runCli(serialRun({"--repeat-count", "3", "--quiet"}), config());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(readFile(path("state")), QByteArray("1003\n"));
    }
};

namespace {
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A log line as a run writes it, for the logs the tests start with.
QByteArray logLine(const QString &serial, qint64 value)
{
    return QStringLiteral("{\"result\":\"ok\",\"serial\":\"%1\",\"serial_value\":%2}").arg(serial).arg(value).toUtf8();
}

// The files the test folder holds whose names begin with `prefix`.
QStringList filesStarting(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + u'*'}, QDir::Files, QDir::Name);
}
} // namespace

void TestCliRecords::init()
{
    renewFolder();
    QVERIFY(writeFile(path("image.bin"), pattern(256, 5)));
    QVERIFY(writeFile(path("cal1k.bin"), pattern(1024, 7)));
}

// Each run names one file twice, by another spelling or through a link:
// it is refused before any port opens, and the file is byte for byte what
// it was.
void TestCliRecords::logAndStateAreFilesOfTheirOwn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("kept"); // the file that must stay as it was
    const QStringList program{"--sim", "-c", "24C08", "program", "@cal1k.bin"};
    QTest::newRow("the log is the image") << program + QStringList{"--log", "@cal1k.bin"} << "cal1k.bin";
    QTest::newRow("the log is the image by another name")
        << program + QStringList{"--log", "@sub/../cal1k.bin"} << "cal1k.bin";
    QTest::newRow("the log is a hard link to the image") << program + QStringList{"--log", "@hard.log"} << "cal1k.bin";
    QTest::newRow("the log is the file to verify")
        << QStringList{"--sim", "-c", "24C08", "verify", "@cal1k.bin", "--log", "@cal1k.bin"} << "cal1k.bin";
    QTest::newRow("the log is the file read writes")
        << QStringList{"--sim", "-c", "24C08", "read", "@dump.bin", "--log", "@dump.bin"} << "dump.bin";
    QTest::newRow("the log is the second box's backup")
        << QStringList{"--sim", "-p", "COM1", "-p", "COM2", "-c", "24C08", "program", "@cal1k.bin", "--backup",
                       "@b.bin", "--log", "@b-COM2.bin"}
        << "b-COM2.bin";
    QTest::newRow("the log is the simulated chip's file")
        << program + QStringList{"--sim-memory", "@mem.bin", "--log", "@mem.bin"} << "mem.bin";
    QTest::newRow("the state is the image")
        << program + QStringList{"--serial", "dec8@0x10:1", "--serial-state", "@cal1k.bin"} << "cal1k.bin";
    QTest::newRow("the log is the state through a link")
        << program + QStringList{"--serial", "dec8@0x10:1", "--serial-state", "@state", "--log", "@state.link"}
        << "state";
}

void TestCliRecords::logAndStateAreFilesOfTheirOwn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, kept);
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(path("state"), path("state.link")));
    QVERIFY(writeFile(path("state"), "5\n"));
    QVERIFY(::link(QFile::encodeName(path("cal1k.bin")).constData(), QFile::encodeName(path("hard.log")).constData())
            == 0);
    for (const char *name : {"dump.bin", "b-COM2.bin", "mem.bin"})
        QVERIFY(writeFile(path(QLatin1String(name)), pattern(1024, 11)));
    const QByteArray before = readFile(path(kept));

    const CliResult run = runCli(inFolder(arguments + QStringList{"--json"}), config());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), QStringLiteral("same-file"));
    QVERIFY2(run.err.contains(QStringLiteral("a file of its own")), qPrintable(run.err));
    QCOMPARE(run.json().size(), 0); // no box started
    QCOMPARE(readFile(path(kept)), before);
}

// A file that does not begin with a JSON line is no log: refused, untouched.
void TestCliRecords::notALogIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("a binary image") << pattern(300, 1);
    QTest::newRow("a binary image without a line end") << QByteArray(300, char(0xA5));
    QTest::newRow("an Intel HEX file") << QByteArray(":0400000001020304F2\n:00000001FF\n");
    QTest::newRow("notes") << QByteArray("line 3 ok\nline 4 ok\n");
}

void TestCliRecords::notALogIsLeftAlone()
{
    QFETCH(QByteArray, contents);
    QVERIFY(writeFile(path("other.dat"), contents));
    const CliResult run =
        runCli({"--sim", "-c", "24C02", "read", path("x.bin"), "--log", path("other.dat"), "--json"}, config());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), QStringLiteral("not-a-log"));
    QCOMPARE(readFile(path("other.dat")), contents);
    QVERIFY(!QFile::exists(path("x.bin")));
    QCOMPARE(filesStarting(folder(), QStringLiteral("other.dat.")), QStringList());
}

// The log's last line has no line end. The lines before it stay, a whole
// line stays whole, a cut-off one is moved aside as it was; the operator
// is told; the run's own line follows on a line of its own.
void TestCliRecords::tornLastLineIsKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("kept");  // what the log still begins with
    QTest::addColumn<QByteArray>("moved"); // what FILE.torn-<time> holds; empty: no such file
    QTest::addColumn<QString>("says");
    const QByteArray first = logLine(QStringLiteral("00001000"), 1000) + '\n';
    const QByteArray second = logLine(QStringLiteral("00001001"), 1001);
    QTest::newRow("a whole line without its end") << first + second << first + second + '\n' << QByteArray()
                                                  << "the line end was added";
    QTest::newRow("the only line, whole, without its end") << second << second + '\n' << QByteArray()
                                                           << "the line end was added";
    QTest::newRow("a line cut off") << first + second.left(20) << first << second.left(20) << "moved whole to";
    QTest::newRow("the only line cut off") << second.left(9) << QByteArray() << second.left(9) << "moved whole to";
    QTest::newRow("zero bytes after a power loss") << first + QByteArray(16, '\0') << first << QByteArray(16, '\0')
                                                   << "moved whole to";
}

void TestCliRecords::tornLastLineIsKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, moved);
    QFETCH(QString, says);
    QVERIFY(writeFile(path("run.log"), before));
    const CliResult run = runCli({"--sim", "-c", "24C02", "read", path("x.bin"), "--log", path("run.log")}, config());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(says), qPrintable(run.err));

    const QByteArray after = readFile(path("run.log"));
    QVERIFY2(after.startsWith(kept), after.constData());
    QList<QJsonObject> lines;
    QByteArray broken;
    QVERIFY2(readRunLog(path("run.log"), &lines, &broken), broken.constData());
    QCOMPARE(lines.last()["command"].toString(), QStringLiteral("read"));
    QCOMPARE(after.count('\n'), kept.count('\n') + 1);

    const QStringList torn = filesStarting(folder(), QStringLiteral("run.log.torn-"));
    QCOMPARE(torn.size(), moved.isEmpty() ? 0 : 1);
    if (!moved.isEmpty()) {
        QVERIFY2(QRegularExpression(QStringLiteral("^run\\.log\\.torn-\\d{8}T\\d{6}Z$")).match(torn[0]).hasMatch(),
                 qPrintable(torn[0]));
        QCOMPARE(readFile(path(torn[0])), moved);
        QVERIFY2(run.err.contains(torn[0]), qPrintable(run.err));
    }
}

// The state file says less than the log holds: a restored backup, a copied
// job folder, the file deleted. Nothing is programmed and nothing taken;
// the message names both numbers and the way on. A START above the log,
// or numbers the log's never meet, let the run go on.
void TestCliRecords::stateBehindTheLogIsRefused_data()
{
    QTest::addColumn<QByteArray>("state"); // "<missing>": deleted
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("says");     // a part of the refusal; empty: the run goes on
    QTest::addColumn<QString>("serial");   // the number the run writes when it goes on
    QTest::newRow("an older state") << QByteArray("1001\n") << "dec8@0x10:1000"
                                    << "says the next number is 1001, but the log" << "";
    QTest::newRow("the state of the last number") << QByteArray("1002\n") << "dec8@0x10:1000"
                                                  << "already holds 1002" << "";
    QTest::newRow("the state deleted") << QByteArray("<missing>") << "dec8@0x10:1000" << "Write 1003 or more into"
                                       << "";
    QTest::newRow("a START above the log") << QByteArray("1001\n") << "dec8@0x10:1003" << "" << "00001003";
    // The log's numbers are compared by value: the field in another format
    // gives them again; one whose digits never reach them goes on.
    QTest::newRow("the same numbers in another format") << QByteArray("1\n") << "dec4@0x10:1" << "already holds 1002"
                                                        << "";
    QTest::newRow("numbers below the log's") << QByteArray("1\n") << "dec3@0x10:1" << "" << "001";
}

void TestCliRecords::stateBehindTheLogIsRefused()
{
    QFETCH(QByteArray, state);
    QFETCH(QString, field);
    QFETCH(QString, says);
    QFETCH(QString, serial);
    issueThree();
    if (state == "<missing>")
        QVERIFY(QFile::remove(path("state")));
    else
        QVERIFY(writeFile(path("state"), state));
    const QByteArray logBefore = readFile(path("run.log"));

    const CliResult run = runCli(serialRun({"--json", "--sim-memory", path("chip.bin")}, field), config());
    if (says.isEmpty()) {
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.onlyBox()["serial"]["text"].toString(), serial);
        return;
    }
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), QStringLiteral("serial-behind"));
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(run.json().size(), 0);
    QVERIFY(!QFile::exists(path("chip.bin"))); // the simulated chip was never opened
    QCOMPARE(readFile(path("state")), state == "<missing>" ? QByteArray() : state);
    QCOMPARE(readFile(path("run.log")), logBefore);
}

// A line in the middle of the log that is not JSON may hide a number: no
// number is given until a person has looked, and the log is left as it is.
void TestCliRecords::unreadableLogLineStopsTheNumbers()
{
    issueThree();
    QByteArray damaged = readFile(path("run.log"));
    damaged.insert(damaged.indexOf('\n') + 1, "{\"serial\":\"0000\n");
    QVERIFY(writeFile(path("run.log"), damaged));
    const CliResult run = runCli(serialRun({"--json"}), config());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.error()["reason"].toString(), QStringLiteral("log-unreadable"));
    QVERIFY2(run.err.contains(QStringLiteral("line 2 of the log")), qPrintable(run.err));
    QCOMPARE(readFile(path("state")), QByteArray("1003\n"));
    QCOMPARE(readFile(path("run.log")), damaged);
}

// A station is under way when its state file is deleted or written back:
// the next chip is not given a number this run has issued, and the
// station stops before touching it.
void TestCliRecords::stateChangedDuringTheStation_data()
{
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<QByteArray>("state"); // "<missing>": deleted
    QTest::newRow("deleted, with a log") << true << QByteArray("<missing>");
    QTest::newRow("deleted, without a log") << false << QByteArray("<missing>");
    QTest::newRow("written back, without a log") << false << QByteArray("1\n");
}

void TestCliRecords::stateChangedDuringTheStation()
{
    QFETCH(bool, withLog);
    QFETCH(QByteArray, state);
    QStringList arguments{"--sim", "--chip", "24C02", "program", path("image.bin"), "--serial", "dec8@0x10:1",
                          "--serial-state", path("state"), "--serial-overwrites", "--repeat", "--json",
                          "--renumber"};
    if (withLog)
        arguments << "--log" << path("run.log");
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ZAZOVOD_CLI_PROGRAM), arguments);
    QVERIFY(cli.waitForStarted());
    // The station asks before the first chip; the first chip is done when
    // the question for the next comes.
    cli.setReadChannel(QProcess::StandardError);
    QString err;
    for (int question = 1; question <= 2; ++question) {
        while (err.count(QStringLiteral("next chip")) < question) {
            QVERIFY2(cli.waitForReadyRead(30000), qPrintable(err));
            err += QString::fromUtf8(cli.readAllStandardError());
        }
        if (question == 1)
            cli.write("\n");
    }
    QCOMPARE(readFile(path("state")), QByteArray("2\n"));
    if (state == "<missing>")
        QVERIFY(QFile::remove(path("state")));
    else
        QVERIFY(writeFile(path("state"), state));
    cli.write("\nq\n");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(60000));
    err += QString::fromUtf8(cli.readAllStandardError());
    const QByteArray out = cli.readAllStandardOutput();
    keepJsonOutput(arguments, CliResult{cli.exitCode(), out, err, 0});

    QCOMPARE(cli.exitCode(), 2);
    QVERIFY2(err.contains(QStringLiteral("this run has already issued 1")), qPrintable(err));
    const QJsonArray chips = QJsonDocument::fromJson(out).object()[QStringLiteral("boxes")].toArray();
    QCOMPARE(chips.size(), 1); // the second chip was not touched
    QCOMPARE(chips[0]["serial"]["text"].toString(), QStringLiteral("00000001"));
    if (withLog) {
        QList<QJsonObject> lines;
        QVERIFY(readRunLog(path("run.log"), &lines));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0]["serial"].toString(), QStringLiteral("00000001"));
    }
}

// What each log line says of the chip: verified only when a verify
// compared it and it matched, the chip's SHA-256 only when it was read
// back, and who ran which version when.
void TestCliRecords::logLineSaysWhatWasChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QByteArray>("chip"); // what the chip holds as read back; empty: not read back
    QTest::addColumn<QString>("operatorName");
    const QStringList sim{"--sim", "-c", "24C02"};
    const QByteArray image = pattern(256, 5);
    const QByteArray blank(256, char(0xFF));
    QTest::newRow("program and verify") << sim + QStringList{"program", "@image.bin", "--operator", "Li Wei"} << "ok"
                                        << true << image << "Li Wei";
    QTest::newRow("program without verify") << sim + QStringList{"program", "@image.bin", "--no-verify"} << "ok"
                                            << false << QByteArray() << "";
    QTest::newRow("read") << sim + QStringList{"read", "@x.bin"} << "ok" << false << blank << "";
    QTest::newRow("verify that matches") << sim + QStringList{"verify", "@blank.bin"} << "ok" << true << blank << "";
    QTest::newRow("verify that differs") << sim + QStringList{"verify", "@image.bin"} << "mismatch" << false << blank
                                         << "";
    QTest::newRow("erase") << QStringList{"--sim", "-c", "93C46x8", "erase"} << "ok" << false << QByteArray() << "";
}

void TestCliRecords::logLineSaysWhatWasChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, result);
    QFETCH(bool, verified);
    QFETCH(QByteArray, chip);
    QFETCH(QString, operatorName);
    QVERIFY(writeFile(path("blank.bin"), QByteArray(256, char(0xFF))));
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    const CliResult run = runCli(inFolder(arguments + QStringList{"--log", "@run.log"}), config());
    QVERIFY2(run.status == (result == QLatin1String("ok") ? 0 : 1), qPrintable(run.err));
    const CliResult version = runCli({"--version"}, config());

    QList<QJsonObject> lines;
    QVERIFY(readRunLog(path("run.log"), &lines));
    QCOMPARE(lines.size(), 1);
    const QJsonObject line = lines[0];
    QCOMPARE(line["result"].toString(), result);
    QCOMPARE(line["verified"], QJsonValue(verified));
    QCOMPARE(line["chip_sha256"], chip.isEmpty() ? QJsonValue() : QJsonValue(sha256(chip)));
    QCOMPARE(line["operator"], operatorName.isEmpty() ? QJsonValue() : QJsonValue(operatorName));
    QVERIFY(line.contains(QStringLiteral("job")) && line["job"].isNull());
    QVERIFY(!line["version"].toString().isEmpty());
    QVERIFY2(version.text().contains(line["version"].toString()), qPrintable(version.text()));
    QVERIFY2(version.text().contains(QStringLiteral("\nLicense GPL-3.0-or-later: ")), qPrintable(version.text()));
    const QDateTime started = QDateTime::fromString(line["started"].toString(), Qt::ISODateWithMs);
    const QDateTime time = QDateTime::fromString(line["time"].toString(), Qt::ISODateWithMs);
    QVERIFY2(started.isValid() && started.timeSpec() == Qt::UTC, qPrintable(line["started"].toString()));
    QVERIFY(started >= before.addSecs(-1) && started <= time);
}

QTEST_GUILESS_MAIN(TestCliRecords)
#include "tst_clirecords.moc"
