// SPDX-License-Identifier: GPL-3.0-or-later
// zazovod-cli's files and ports as a user meets them: what is refused before
// any box starts, where each box's file goes, the standard streams, devices
// and pipes as FILE, and files of another size than the chip.

#include "CliProcess.h"

#include "image/HexWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

class TestCliFiles : public CliTestCase {
    Q_OBJECT
private slots:
    void init();
    void refusedBeforeAnyBoxStarts_data();
    void refusedBeforeAnyBoxStarts();
    void gangFilesDoNotCollide();
    void sameDeviceTwice_data();
    void sameDeviceTwice();
    void readToStandardOutput_data();
    void readToStandardOutput();
    void programFromStandardInput();
    void readIntoAPipe();
    void readThroughALinkToADevice();
    void fileSize_data();
    void fileSize();
    void checksumsIgnored();

private:
};

namespace {
// A simulated box opens and settles for 4 s before its first request: a
// refusal well within that comes before the chip is touched.
constexpr int kBeforeAnyBox = 2000;

bool isFifo(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}
} // namespace

void TestCliFiles::init()
{
    renewFolder();
    QVERIFY(QDir().mkpath(path("folder")));
    QVERIFY(writeFile(path("image.bin"), pattern(256, 4)));
    QVERIFY(writeFile(path("old.bin"), "an earlier file"));
    // Damaged HEX files: a wrong checksum on line 3; an address digit lost
    // in a CR LF file, which loaded at 0; a letter that counted as 0.
    QVERIFY(writeFile(path("sum.hex"), ":0300300002337A1E\r\n:01001000559A\r\n:0300400002337A00\r\n:00000001FF\r\n"));
    QVERIFY(writeFile(path("short.hex"), ":030000002337A1E\r\n:00000001FF\r\n"));
    QVERIFY(writeFile(path("digit.hex"), ":03003000023G7A1E\r\n:00000001FF\r\n"));
}

// Each run would otherwise read or write the chip first and fail after;
// the chip's memory file shows it was not touched, the earlier file that
// the run names is as it was, and nothing new appears.
void TestCliFiles::refusedBeforeAnyBoxStarts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // a part of standard error
    const QStringList sim{"--sim", "--sim-memory", "@chip.bin", "--chip", "24C02"};
    const QStringList gang{"--sim", "--chip", "24C02", "--port", "COM1", "--port", "COM2"};
    QTest::newRow("read into a missing folder")
        << sim + QStringList{"read", "@missing/dump.bin"} << "missing does not exist";
    QTest::newRow("read onto a folder") << sim + QStringList{"read", "@folder"} << "it is a folder";
    QTest::newRow("read below a regular file") << sim + QStringList{"read", "@old.bin/dump.bin"} << "Not a directory";
    QTest::newRow("gang: one box's file is a folder")
        << gang + QStringList{"read", "@dump.bin"} << "dump-COM2.bin: it is a folder";
    QTest::newRow("backup into a missing folder")
        << sim + QStringList{"--backup", "@missing/b.hex", "program", "@image.bin"} << "cannot write the backup";
    QTest::newRow("gang: backups onto folders")
        << gang + QStringList{"--backup", "@folder", "program", "@image.bin"} << "folder-COM1: it is a folder";
    QTest::newRow("backup is the file to program")
        << sim + QStringList{"--backup", "@image.bin", "program", "@image.bin"} << "is the file to program";
    QTest::newRow("backup is the file to program, spelt otherwise")
        << sim + QStringList{"--backup", "@folder/../image.bin", "program", "@image.bin"} << "is the file to program";
    QTest::newRow("backup is a link to the file to program")
        << sim + QStringList{"--backup", "@link.bin", "program", "@image.bin"} << "is the file to program";
    QTest::newRow("backup is a hard link to the file to program")
        << sim + QStringList{"--backup", "@hard.bin", "program", "@image.bin", "--only-changed"}
        << "is the file to program";
    QTest::newRow("HEX file with a wrong checksum")
        << sim + QStringList{"program", "@sum.hex"}
        << "sum.hex:3: checksum is 00, the record sums to F2 and needs 0E; a damaged HEX file is not loaded";
    QTest::newRow("HEX file with a digit lost, verify")
        << sim + QStringList{"verify", "@short.hex"}
        << "short.hex:1: the record is 16 characters long, its byte count 03 makes it 17";
    QTest::newRow("HEX file with a letter, checksums ignored")
        << sim + QStringList{"program", "@digit.hex", "--ignore-checksums"}
        << "digit.hex:1: column 13 holds 'G', which is not a hex digit";
    QTest::newRow("HEX file with a wrong checksum, gang")
        << gang + QStringList{"program", "@sum.hex"} << "sum.hex:3: checksum is 00";
}

void TestCliFiles::refusedBeforeAnyBoxStarts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(QFile::link(path("image.bin"), path("link.bin")));
    QVERIFY(::link(QFile::encodeName(path("image.bin")).constData(), QFile::encodeName(path("hard.bin")).constData())
            == 0);
    QVERIFY(QDir().mkpath(path("dump-COM2.bin")));
    QVERIFY(QDir().mkpath(path("folder-COM1")));
    const QByteArray chip = chipMemory(pattern(256, 8));
    QVERIFY(writeFile(path("chip.bin"), chip));
    const QStringList before = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const CliResult run = runCli(inFolder(arguments), config(), 20000);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.milliseconds < kBeforeAnyBox, qPrintable(QString::number(run.milliseconds)));
    QCOMPARE(readFile(path("chip.bin")), chip);
    QCOMPARE(readFile(path("image.bin")), pattern(256, 4));
    QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// Two ports whose device paths end alike used to give both boxes one file
// name, and the second dump replaced the first.
void TestCliFiles::gangFilesDoNotCollide()
{
    QVERIFY(QDir().mkpath(path("by-id")) && QDir().mkpath(path("other")));
    QVERIFY(writeFile(path("a.mem"), chipMemory(pattern(1024, 1))));
    QVERIFY(writeFile(path("b.mem"), chipMemory(pattern(1024, 2))));
    SimProcess first;
    QVERIFY(first.start(path("by-id/box"), {"--memory", path("a.mem")}));
    SimProcess second;
    QVERIFY(second.start(path("other/box"), {"--memory", path("b.mem")}));

    const CliResult run = runCli({"--chip", "24C08", "--port", first.link, "--port", second.link, "--json", "read",
                                  path("folder/dump.bin")},
                                 config());
    QCOMPARE(run.status, 0);
    QCOMPARE(readFile(path("folder/dump-by-id_box.bin")), pattern(1024, 1));
    QCOMPARE(readFile(path("folder/dump-other_box.bin")), pattern(1024, 2));
}

void TestCliFiles::sameDeviceTwice_data()
{
    QTest::addColumn<QStringList>("ports"); // "@box": the simulator's link, "@alias": a link to that link
    QTest::newRow("a link and its target") << QStringList{"@box", "@alias"};
    QTest::newRow("two spellings of one path") << QStringList{"@box", "@folder/../box"};
    QTest::newRow("COM3 and the device it maps to") << QStringList{"COM3", "@alias"};
}

// Two boxes on one line would garble each other's requests.
void TestCliFiles::sameDeviceTwice()
{
    QFETCH(QStringList, ports);
    SimProcess sim;
    QVERIFY(sim.start(path("box")));
    QVERIFY(QFile::link(sim.link, path("alias")));
    QSettings(config() + QStringLiteral("/Rodozu读写器.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Ports/COM3"), sim.link);
    QStringList arguments{"--chip", "24C02", "read", "@dump.bin"};
    for (const QString &port : ports)
        arguments << "--port" << port;

    const CliResult run = runCli(inFolder(arguments), config(), 20000);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("are the same device"), qPrintable(run.err));
    QVERIFY2(run.milliseconds < kBeforeAnyBox, qPrintable(QString::number(run.milliseconds)));
    QVERIFY(!QFileInfo::exists(path("dump.bin")));
}

void TestCliFiles::readToStandardOutput_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text report") << false;
    QTest::newRow("JSON report") << true;
}

// The chip's bytes alone on standard output; the report on standard error.
void TestCliFiles::readToStandardOutput()
{
    QFETCH(bool, json);
    const QByteArray data = pattern(256, 6);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(data)));
    QStringList arguments{"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "read", "-"};
    if (json)
        arguments << "--json";

    const CliResult run = runCli(arguments, config());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, data);
    if (json)
        QCOMPARE(QJsonDocument::fromJson(run.err.toUtf8())["boxes"][0]["result"].toString(), "ok");
    else
        QVERIFY2(run.err.contains("COM1  24C02  read  ok  256 bytes"), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists("-"));
}

void TestCliFiles::programFromStandardInput()
{
    const QByteArray data = pattern(256, 12);
    const CliResult program = runCliWithInput(
        {"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "program", "-", "--verify"}, config(), data);
    QVERIFY2(program.status == 0, qPrintable(program.err));
    QCOMPARE(readFile(path("chip.bin")).left(256), data);

    QByteArray other = data;
    other[7] = char(~other[7]);
    const CliResult verify = runCliWithInput(
        {"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "--json", "verify", "-"}, config(), other);
    QCOMPARE(verify.status, 1);
    QCOMPARE(verify.onlyBox()["mismatches"]["listed"].toArray().size(), 1);
    QCOMPARE(verify.onlyBox()["mismatches"]["listed"].toArray()[0].toObject()["address"].toInt(), 7);
}

// A named pipe as FILE is written into, as `cat > pipe` would; saving
// through a temporary file would have put a regular file in its place.
void TestCliFiles::readIntoAPipe()
{
    const QByteArray data = pattern(256, 3);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(data)));
    const QString pipe = path("pipe");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QByteArray received;
    std::thread reader([&] {
        QFile end(pipe);
        if (end.open(QIODevice::ReadOnly))
            received = end.readAll();
    });
    const CliResult run = runCli({"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "read", pipe}, config(),
                                 20000);
    if (run.status != 0) {
        // Lets the reader go.
        QFile end(pipe);
        end.open(QIODevice::WriteOnly);
    }
    reader.join();
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(received, data);
    QVERIFY(isFifo(pipe));
}

// A link to /dev/null used to be replaced by a temporary file in /dev, which
// fails (or, for root, replaces /dev/null itself).
void TestCliFiles::readThroughALinkToADevice()
{
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), path("discard.bin")));
    const CliResult run =
        runCli({"--sim", "--chip", "24C02", "--json", "read", path("discard.bin")}, config(), 20000);
    QVERIFY2(run.status == 0, qPrintable(run.err + run.text()));
    QCOMPARE(QFileInfo(path("discard.bin")).symLinkTarget(), QStringLiteral("/dev/null"));
    struct stat info {};
    QVERIFY(::stat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
}

void TestCliFiles::fileSize_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");    // a part of the warning (status 0) or of the refusal
    QTest::addColumn<QByteArray>("chip"); // the chip's first 256 bytes afterwards

    const QByteArray before = pattern(256, 9); // no 0xFF in it
    const QByteArray longer = pattern(300, 1);
    const QByteArray shorter = pattern(100, 1);
    const QByteArray blankTail = shorter + QByteArray(156, char(0xFF));
    QTest::newRow("program, larger: refused")
        << QStringList{"program"} << "image.bin" << longer << 2
        << "image.bin holds 300 bytes, more than the chip's 256" << before;
    QTest::newRow("verify, larger: refused")
        << QStringList{"verify"} << "image.bin" << longer << 2 << "holds 300 bytes, more than the chip's 256"
        << before;
    QTest::newRow("program, larger, allowed")
        << QStringList{"program", "--allow-larger-file"} << "image.bin" << longer << 0
        << "the file holds 300 bytes, the chip 256: bytes 256..299 of the file are left out" << longer.left(256);
    QTest::newRow("program, shorter: the rest is 0xFF")
        << QStringList{"program", "--verify"} << "image.bin" << shorter << 0
        << "the file holds 100 bytes, the chip 256: bytes 100..255 are programmed as 0xFF" << blankTail;
    // Not verified: the read-back of an all-0xFF chip would warn as well.
    QTest::newRow("program, empty file, allowed")
        << QStringList{"program", "--no-verify", "--allow-empty"} << "image.bin" << QByteArray() << 0
                                         << "the file holds 0 bytes, the chip 256: bytes 0..255 are programmed as 0xFF"
                                         << QByteArray(256, char(0xFF));
    // A HEX file that defines part of the chip is a patch: the chip keeps
    // its other bytes, unless --pad fills them with 0xFF.
    const QByteArray shortHex = intelHexText(reinterpret_cast<const std::uint8_t *>(shorter.constData()), 100);
    QTest::newRow("program, a short HEX file: a patch, no warning")
        << QStringList{"program"} << "image.hex" << shortHex << 0 << "" << shorter + before.mid(100);
    QTest::newRow("program, a short HEX file, padded")
        << QStringList{"program", "--pad"} << "image.hex" << shortHex << 0 << "" << blankTail;
}

void TestCliFiles::fileSize()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QByteArray, chip);
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(256, 9))));
    QVERIFY(writeFile(path(file), contents));
    options.insert(1, path(file));

    const CliResult run =
        runCli(QStringList{"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "--json"} + options, config());
    QCOMPARE(run.status, status);
    if (status == 2) {
        // With --json the refusal is a JSON object on standard output.
        const QJsonObject refusal = run.error();
        QVERIFY2(refusal["message"].toString().contains(said), run.out.constData());
        QCOMPARE(refusal["reason"].toString(), QStringLiteral("file-refused"));
        QCOMPARE(run.output()["status"].toInt(), 2);
        // Standard error holds the same message on one line.
        QCOMPARE(run.err, QStringLiteral("zazovod-cli: %1\n").arg(refusal["message"].toString()));
    } else {
        const QJsonArray warnings = run.onlyBox()["warnings"].toArray();
        QCOMPARE(warnings.size(), said.isEmpty() ? 0 : 1);
        if (!said.isEmpty())
            QCOMPARE(warnings[0]["message"].toString(), said);
    }
    QCOMPARE(readFile(path("chip.bin")).left(256), chip);
}

// A file whose only fault is its checksums, from a tool known to write
// wrong ones, is programmed with --ignore-checksums.
void TestCliFiles::checksumsIgnored()
{
    QVERIFY(writeFile(path("chip.bin"), chipMemory(pattern(256, 9))));
    const CliResult run = runCli({"--sim", "--sim-memory", path("chip.bin"), "--chip", "24C02", "--json", "program",
                                  path("sum.hex"), "--ignore-checksums", "--verify"},
                                 config());
    QCOMPARE(run.status, 0);
    // The file defines seven bytes: the chip keeps all the others.
    QByteArray expected = pattern(256, 9);
    expected.replace(0x10, 1, QByteArray::fromHex("55"));
    expected.replace(0x30, 3, QByteArray::fromHex("02337A"));
    expected.replace(0x40, 3, QByteArray::fromHex("02337A"));
    QCOMPARE(readFile(path("chip.bin")).left(256), expected);
}

QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
