// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli as a user runs it: the program in its own process, against
// zazovod-sim processes on pseudo-terminals (or its own --sim box).

#include "CliProcess.h"

#include "texts/Texts.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <cerrno>
#include <csignal>

namespace {
// Removes the lock files (as QSerialPort writes them) of `device` whose
// process is gone.
void removeStaleLocks(const QString &device)
{
    // Drops the five characters of "/dev/" and flattens the rest: /dev/pts/5 gives LCK..pts_5. The
    // argument must therefore be a full path under /dev, with links already resolved.
    const QString name = QStringLiteral("LCK..") + device.mid(5).replace(u'/', u'_');
    // On many systems one of these folders is a link to the other; the second pass then finds no
    // file and moves on.
    for (const char *folder : {"/run/lock", "/var/lock"}) {
        QFile lock(QString::fromLatin1(folder) + u'/' + name);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        // The first line holds the owner's process number. Text that is not a number gives 0,
        // which the test below rejects, so such a lock stays.
        const qint64 pid = QString::fromLatin1(lock.readLine()).trimmed().toLongLong();
        lock.close();
        // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves
        // that it is gone; EPERM means it runs under another user, so its lock must stay. The
        // check for a positive number matters because kill takes 0 and negative numbers as process
        // groups.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            lock.remove();
    }
}
} // namespace

// The exit statuses the tests pin are 0 for success, 1 for a mismatch or a chip that is not blank,
// 2 for a usage error, 3 for a port that cannot be opened and 4 when one of several boxes fails.
// Scripts can depend on them, so a change here is a change for users.
class TestCli : public CliTestCase {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and before every data row, so rows never share
    // files or settings.
    void init();
    void programAndVerify_data();
    void programAndVerify();
    void verifyListsChangedBytes();
    void readHexThenProgramIt();
    void threeBoxesOneFault();
    void simNeedsNoDevice();
    void eraseAndRegister();
    void portThatCannotOpen();
    void usageErrors_data();
    void usageErrors();
    void listings();

};

namespace {
// Lower-case hex digits, the form in which the program reports its digests.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

void TestCli::init()
{
    // Replacing the old folder object also deletes its directory. The simulators of the previous
    // test have stopped by then, as they are locals of the test functions and stop in their
    // destructors.
    renewFolder();
}

void TestCli::programAndVerify_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("size");
    QTest::newRow("I2C 24C16") << "24C16" << 2048;
    // The odd capitals are deliberate input: chip names are accepted in either case. The size is
    // in bytes, 64 words of 16 bits.
    QTest::newRow("MicroWire 93C46x16") << "93c46X16" << 128;
    QTest::newRow("SPI 25040") << "25040" << 512;
}

void TestCli::programAndVerify()
{
    QFETCH(QString, chip);
    QFETCH(int, size);
    const QByteArray data = pattern(size, 5);
    QVERIFY(writeFile(path("image.bin"), data));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {QStringLiteral("--memory"), path("chip.bin")}));

    const CliResult run = runCli({"--chip", chip, "--port", sim.link, "--json", "program", path("image.bin"), "--verify"},
                                 config());
    QCOMPARE(run.status, 0);
    // onlyBox() is empty unless exactly one box reported, so a missing or second report fails the
    // checks that follow.
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(box["command"].toString(), QStringLiteral("program"));
    // The report names the port as it was given, the link and not the terminal behind it.
    QCOMPARE(box["port"].toString(), sim.link);
    QCOMPARE(box["bytes"].toInt(), size);
    QCOMPARE(box["sha256"].toString(), sha256(data));
    QCOMPARE(box["crc32"].toString().size(), 8);
    QCOMPARE(box["mismatches"]["listed"].toArray().size(), 0);
    // With --verify both steps report, and their messages are joined by a slash in the order they
    // ran.
    QCOMPARE(box["message"].toString(), Text(TextKey::SWriteDone, Language::English) + " / " + Text(TextKey::SVerifyOk, Language::English));

    // The memory file is complete only once the simulator has ended, so it must stop before the
    // file is read.
    sim.stop();
    QCOMPARE(readFile(path("chip.bin")).left(size), data);
}

void TestCli::verifyListsChangedBytes()
{
    const QByteArray chipData = pattern(2048, 9);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(chipData)));
    QByteArray file = chipData;
    // A byte on a 16-byte boundary, one in the middle and the chip's last address.
    const int changed[] = {16, 1000, 2047};
    for (int at : changed)
        file[at] = char(~file[at]);
    QVERIFY(writeFile(path("image.bin"), file));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {QStringLiteral("--memory"), path("chip.bin")}));

    const CliResult json = runCli({"--chip", "24C16", "--port", sim.link, "--json", "verify", path("image.bin")}, config());
    QCOMPARE(json.status, 1);
    const QJsonObject box = json.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("mismatch"));
    QCOMPARE(box["message"].toString(),
             Text(TextKey::SVerifyErrorCountPrefix, Language::English) + "3" + Text(TextKey::SVerifyErrorCountSuffix, Language::English));
    // The digest is that of the bytes read from the chip, not of the file they were compared with.
    QCOMPARE(box["sha256"].toString(), sha256(chipData));
    const QJsonArray mismatches = box["mismatches"]["listed"].toArray();
    QCOMPARE(mismatches.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject m = mismatches[i].toObject();
        QCOMPARE(m["address"].toInt(), changed[i]);
        // Expected is the file's byte and actual the chip's. The cast to an unsigned byte comes
        // first because char may be signed: 0xFA would otherwise become -6.
        QCOMPARE(m["expected"].toInt(), int(std::uint8_t(file[changed[i]])));
        QCOMPARE(m["actual"].toInt(), int(std::uint8_t(chipData[changed[i]])));
    }

    const CliResult text = runCli({"--chip", "24C16", "--port", sim.link, "verify", path("image.bin")}, config());
    QCOMPARE(text.status, 1);
    // Address 1000 is 0x03E8. The pattern gives (31000 + 9 + 3) % 251 = 139 there, so the line
    // reads expected 0x74, the inverted byte, and read 0x8B. Only the digits are made upper case;
    // the 0x prefix is part of the literal.
    const QString expectedLine = QStringLiteral("mismatch address 0x03E8  expected 0x%1  read 0x%2")
                                     .arg(QString::number(std::uint8_t(file[1000]), 16).rightJustified(2, '0').toUpper(),
                                          QString::number(std::uint8_t(chipData[1000]), 16).rightJustified(2, '0').toUpper());
    QVERIFY2(text.text().contains(expectedLine), qPrintable(text.text()));
    QCOMPARE(text.text().count(QStringLiteral("mismatch address")), 3);
}

// Carries a chip's contents from one box to another through a HEX file, so the writer and the
// reader of that format are checked against each other as well as against the fixed record texts.
void TestCli::readHexThenProgramIt()
{
    const QByteArray chipData = pattern(32768, 3);
    QVERIFY(writeFile(path("a.bin"), chipMemory(chipData)));
    SimProcess source;
    QVERIFY(source.start(path("source"), {QStringLiteral("--memory"), path("a.bin")}));
    SimProcess target;
    QVERIFY(target.start(path("target"), {QStringLiteral("--memory"), path("b.bin")}));

    // The format follows the file's extension, here in capitals.
    const CliResult read = runCli({"--chip", "24C256", "--port", source.link, "read", path("x.HEX")}, config());
    QCOMPARE(read.status, 0);
    const QByteArray hex = readFile(path("x.HEX"));
    // A record of 0x10 data bytes at address 0, which opens the file; the line checked next is the
    // standard end record.
    QVERIFY(hex.startsWith(":10000000"));
    QVERIFY(hex.endsWith(":00000001FF\n"));
    // 2048 data records of 16 bytes and the end record make 2049 lines. All 32 KiB lie within a
    // record's 16-bit address, so no extended address records are needed.
    QCOMPARE(hex.count('\n'), 32768 / 16 + 1);

    const CliResult program =
        runCli({"--chip", "24C256", "--port", target.link, "program", path("x.HEX"), "--verify"}, config());
    QCOMPARE(program.status, 0);
    // b.bin was never written by the test, so what it holds after the stop came from the
    // programming run.
    target.stop();
    QCOMPARE(readFile(path("b.bin")).left(32768), chipData);
}

void TestCli::threeBoxesOneFault()
{
    QVERIFY(writeFile(path("image.bin"), pattern(1024, 1)));
    // Their destructors stop all three processes even when a failed check leaves the function
    // early.
    SimProcess boxes[3];
    QVERIFY(boxes[0].start(path("box0")));
    QVERIFY(boxes[1].start(path("box1"), {"--fault", "error-code", "--fault-at", "20", "--error-code", "13"}));
    QVERIFY(boxes[2].start(path("box2")));

    const CliResult run = runCli({"--chip", "24C08", "--port", boxes[0].link, "--port", boxes[1].link, "--port",
                                  boxes[2].link, "--json", "program", path("image.bin"), "--verify"},
                                 config());
    // One failed box decides the status of the whole run, though the other two finish their work.
    QCOMPARE(run.status, 4);
    const QJsonArray reports = run.json();
    QCOMPARE(reports.size(), 3);
    QStringList results;
    for (const QJsonValue &r : reports)
        results << r.toObject()["result"].toString();
    // Reports come in the order of the --port options, so the faulty box is the middle one, and
    // its fault does not touch its neighbours.
    QCOMPARE(results, (QStringList{"ok", "error", "ok"}));
    QCOMPARE(reports[1].toObject()["message"].toString(), Text(TextKey::SErrCommandTimeout, Language::English));
    QCOMPARE(reports[1].toObject()["port"].toString(), boxes[1].link);
    // The boxes settle together: 1 s and 3 s once; one after another they
    // would take at least 12 s.
    QVERIFY2(run.milliseconds < 10000, qPrintable(QString::number(run.milliseconds)));
}

void TestCli::simNeedsNoDevice()
{
    const QByteArray data = pattern(256, 7);
    QVERIFY(writeFile(path("image.bin"), data));
    // The chip's contents live in this file between runs: each run below is a new process with a
    // new simulated box that finds what the previous one left.
    const QString memory = path("simchip.bin");

    const CliResult program =
        runCli({"--sim", "--sim-memory", memory, "--chip", "24c02", "program", path("image.bin"), "--verify"}, config());
    QCOMPARE(program.status, 0);
    // The name was given as 24c02, but the report uses the catalogue's spelling. Without --port
    // the simulated box appears as COM1.
    QVERIFY(program.text().contains(QStringLiteral("COM1  24C02  program  ok  256 bytes")));
    QCOMPARE(readFile(memory).left(256), data);

    const CliResult read = runCli({"--sim", "--sim-memory", memory, "--chip", "24C02", "read", path("back.bin")}, config());
    QCOMPARE(read.status, 0);
    QCOMPARE(readFile(path("back.bin")), data);

    const CliResult blank = runCli({"--sim", "--sim-memory", memory, "--chip", "24C02", "--json", "blank"}, config());
    QCOMPARE(blank.status, 1);
    const QJsonObject box = blank.onlyBox();
    QCOMPARE(box["result"].toString(), QStringLiteral("not-blank"));
    QCOMPARE(box["message"].toString(), Text(TextKey::SChipNotBlank, Language::English));
    // The pattern's values end at 250, so no byte equals 0xFF and all 256 are listed. Entry 5 is
    // therefore address 5.
    QCOMPARE(box["not_blank"]["listed"].toArray().size(), 256);
    QCOMPARE(box["not_blank"]["listed"].toArray()[5].toObject()["actual"].toInt(), int(std::uint8_t(data[5])));
}

void TestCli::eraseAndRegister()
{
    // Puts data on the chip first; without it the blank check after the erase would prove nothing.
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(128, 2))));
    SimProcess sim;
    QVERIFY(sim.start(path("box"), {QStringLiteral("--memory"), path("chip.bin")}));
    // COM3 reaches the box through the settings, as in the window.
    QSettings(config() + QStringLiteral("/Rodozu读写器.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Ports/COM3"), sim.link);

    const CliResult erase = runCli({"--chip", "93C46x8", "--port", "COM3", "--json", "erase"}, config());
    QCOMPARE(erase.status, 0);
    QCOMPARE(erase.onlyBox()["message"].toString(), Text(TextKey::SEraseOk, Language::English));
    const CliResult blank = runCli({"--chip", "93C46x8", "--port", "COM3", "blank"}, config());
    QCOMPARE(blank.status, 0);

    // The same simulator now serves an SPI chip, since the chip is named on the program's command
    // line. Its process goes on running between the two calls, so the register value outlives the
    // run that wrote it.
    const CliResult write = runCli({"--chip", "25040", "--port", "COM3", "reg-write", "0x8C"}, config());
    QCOMPARE(write.status, 0);
    const CliResult readBack = runCli({"--chip", "25040", "--port", "COM3", "--json", "reg-read"}, config());
    QCOMPARE(readBack.status, 0);
    QCOMPARE(readBack.onlyBox()["register"].toInt(), 0x8C);
    QCOMPARE(readBack.onlyBox()["message"].toString(), Text(TextKey::SRegReadOk, Language::English));
}

void TestCli::portThatCannotOpen()
{
    QVERIFY(writeFile(path("image.bin"), pattern(128, 1)));
    // The path lies in the fresh test folder, where nothing of that name is ever created.
    const CliResult run = runCli({"--chip", "24C01", "--port", path("no-such-device"), "--json", "verify", path("image.bin")},
                                 config());
    QCOMPARE(run.status, 3);
    QCOMPARE(run.onlyBox()["result"].toString(), QStringLiteral("error"));
    // The window's message, then which device and why, from the port doctor.
    const QJsonObject box = run.onlyBox();
    QCOMPARE(box["message"].toString(), Text(TextKey::SErrPortBusy, Language::English) + " / "
                                            + path("no-such-device") + " does not exist: check the adapter and its cable");
    QCOMPARE(box["reason"].toString(), QStringLiteral("port-unavailable"));
    QCOMPARE(box["port_problem"].toString(), QStringLiteral("missing"));
    QCOMPARE(box["device"].toString(), path("no-such-device"));

    // Under a Chinese locale the window's text is Chinese; the keys stay.
    const CliResult chinese = runCli({"--chip", "24C01", "--port", path("no-such-device"), "--json", "verify",
                                      path("image.bin")},
                                     config(), 20000, QStringLiteral("zh_CN.UTF-8"));
    // Only the beginning is compared: the window's text comes first, and the port doctor's part
    // after it is left open here.
    QVERIFY(chinese.onlyBox()["message"].toString().startsWith(Text(TextKey::SErrPortBusy)));
    QCOMPARE(chinese.onlyBox()["reason"].toString(), QStringLiteral("port-unavailable"));
}

// An argument that begins with "@" names a file in the test folder. Rows can't hold full paths,
// because Qt Test calls this function before init() has made the folder for the row.
void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");     // written before the run, when not empty
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");  // a part of standard error

    // A device that exists, so a row can't pass merely because its port is missing.
    const QStringList onPort{"--port", "/dev/null"};
    QTest::newRow("no command") << QStringList{} << "" << QByteArray() << "no command";
    QTest::newRow("unknown command") << QStringList{"burn"} << "" << QByteArray() << "unknown command \"burn\"";
    QTest::newRow("unknown option") << QStringList{"--fast", "chips"} << "" << QByteArray() << "fast";
    QTest::newRow("unknown chip") << onPort + QStringList{"--chip", "24C99", "blank"} << "" << QByteArray()
                                  << "unknown chip \"24C99\"";
    // The message has to offer both organisations, as the bare name fits two chips.
    QTest::newRow("organisation missing") << onPort + QStringList{"--chip", "93C46", "blank"} << "" << QByteArray()
                                          << "93C46x8, 93C46x16";
    QTest::newRow("no chip") << onPort + QStringList{"blank"} << "" << QByteArray() << "needs --chip";
    QTest::newRow("no erase on I2C") << onPort + QStringList{"--chip", "24C16", "erase"} << "" << QByteArray()
                                     << "24C16 has no erase";
    QTest::newRow("no register on MicroWire") << onPort + QStringList{"--chip", "93C66x8", "reg-read"} << ""
                                              << QByteArray() << "no status register";
    // 256 is the first value that no longer fits in the eight bits of a register.
    QTest::newRow("register value too big") << onPort + QStringList{"--chip", "25040", "reg-write", "256"} << ""
                                            << QByteArray() << "not a register value";
    QTest::newRow("missing file") << onPort + QStringList{"--chip", "24C02", "program", "@missing.bin"} << ""
                                  << QByteArray() << "missing.bin: error opening the file: there is no such file";
    // The record itself is valid: one byte at 0x0100, with checksum 0xFE because 01 + 01 + FE ends
    // in 00. Only its address is wrong, one past the chip's last.
    QTest::newRow("HEX beyond the chip") << onPort + QStringList{"--chip", "24C02", "verify", "@far.hex"} << "far.hex"
                                         << QByteArray(":0101000000FE\n:00000001FF\n")
                                         << "far.hex: the file's data addresses lie beyond the chip's highest "
                                            "address (the first at 0x100; the chip's last address is 0xFF)";
    QTest::newRow("not HEX") << onPort + QStringList{"--chip", "24C02", "program", "@bad.Hex"} << "bad.Hex"
                             << QByteArray("hello\n") << "bad.Hex:1: the line starts with 'h', not with the ':' of a record";
    QTest::newRow("verify flag without program") << onPort + QStringList{"--chip", "24C02", "--verify", "blank"} << ""
                                                 << QByteArray() << "--verify goes with program";
    QTest::newRow("memory without sim") << onPort + QStringList{"--chip", "24C02", "--sim-memory", "m", "blank"} << ""
                                        << QByteArray() << "--sim-memory goes with --sim";
    // a.hex is given without "@" and is never created, so the contradiction must be found before
    // the file is opened.
    QTest::newRow("pad and merge") << onPort + QStringList{"--chip", "24C02", "--pad", "--merge", "program", "a.hex"}
                                   << "" << QByteArray() << "--pad and --merge contradict each other";
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    // Rows with an empty name run without an input file.
    if (!file.isEmpty())
        QVERIFY(writeFile(path(file), contents));
    for (QString &argument : arguments) {
        if (argument.startsWith(u'@'))
            argument = path(argument.mid(1));
    }
    const CliResult run = runCli(arguments, config(), 20000);
    // Status 2 sets a refused command line apart from a failure at the port or the box.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The refusal goes to standard error alone, so a script that reads standard output gets
    // nothing to misread.
    QVERIFY(run.out.isEmpty());
}

void TestCli::listings()
{
    const CliResult chips = runCli({"chips"}, config());
    QCOMPARE(chips.status, 0);
    const QStringList lines = chips.text().split(u'\n', Qt::SkipEmptyParts);
    // One line for each chip, the same 41 that the catalogue test counts, without the separators.
    QCOMPARE(lines.size(), 41);
    // The space after the name matters: it keeps 24C01B from matching.
    QVERIFY(lines[0].startsWith(QStringLiteral("24C01 ")));
    QVERIFY(chips.text().contains(QStringLiteral("93C46x16")));

    SimProcess sim;
    QVERIFY(sim.start(path("box")));
    QSettings(config() + QStringLiteral("/Rodozu读写器.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Ports/COM2"), sim.link);
    // A process killed elsewhere on this machine may have left a lock file
    // for a pseudo-terminal of the same number: the port doctor rightly
    // names it (and the next open removes it). The simulator's terminal is
    // new, so such a lock is stale; it goes first.
    removeStaleLocks(QFileInfo(sim.link).canonicalFilePath());
    const CliResult ports = runCli({"--json", "ports"}, config());
    QCOMPARE(ports.status, 0);
    QCOMPARE(ports.output()["command"].toString(), QStringLiteral("ports"));
    const QJsonArray list = ports.output()["ports"].toArray();
    // All eight ports are listed, though the settings name a device for just one. They come in
    // numerical order, so index 1 is COM2.
    QCOMPARE(list.size(), 8);
    const QJsonObject com2 = list[1].toObject();
    QCOMPARE(com2["port"].toString(), QStringLiteral("COM2"));
    // The device is shown as the settings give it, not as the terminal the link leads to.
    QCOMPARE(com2["device"].toString(), sim.link);
    QVERIFY(com2["exists"].toBool());
    QVERIFY(com2["accessible"].toBool());
    QVERIFY(com2["usable"].toBool());
    // The simulator keeps its own pseudo-terminal open.
    QVERIFY2(com2["holders"].toArray().contains(QStringLiteral("%1 (zazovod-sim)").arg(sim.process.processId())),
             qPrintable(QJsonDocument(com2).toJson()));
    // isNull() is false for a key that is absent, so both fix and problem must be present with the
    // value null. Being held by the simulator thus does not count as a problem of the port.
    QVERIFY2(com2["fix"].isNull(), qPrintable(QJsonDocument(com2).toJson()));
    QVERIFY(com2["problem"].isNull());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
