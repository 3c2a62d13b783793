// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyClient.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The zazovod-sim program: its pseudo-terminal and link, the chip contents
// file, its log of requests, the fault options and its refusals.
class TestSimProgram : public QObject {
    Q_OBJECT
private slots:
    void servesThroughItsLink();
    void keepsChipContentsInAFile();
    void logsEachRequest_data();
    void logsEachRequest();
    void faultOptions_data();
    void faultOptions();
    void refusesBadInput_data();
    void refusesBadInput();
    void helpListsTheOptions();
    void unpluggedBoxComesBackUnderItsLink();
};

// Lets Bytes travel through the data tables: addColumn and QFETCH store values in a QVariant,
// which needs the type declared.
Q_DECLARE_METATYPE(Bytes)

namespace {
constexpr int I2C = 2;

// The address goes out high byte first, in bytes 1 and 2: 0x1234 becomes 0x12, 0x34. With command
// 4 and chip bytes 2 and 2 the bytes add up to 0x4E, the sum that the log test expects at the end
// of this request.
Bytes blockRead(int address)
{
    return request({4, address >> 8, address & 0xFF, 0, 0, 0, I2C, 2, 0, 0});
}

// Builds the 12 bytes expected for a block read: 4, the eight data bytes, a 0, then the sum of
// those ten, high byte first. For eight 0xFF bytes the sum is 4 + 8 * 255 = 2044, so the reply
// ends in 07 FC.
Bytes blockReply(const Bytes &data)
{
    Bytes reply{4};
    reply = reply + data + Bytes{0};
    const int sum = std::accumulate(reply.begin(), reply.end(), 0);
    return reply + Bytes{std::uint8_t(sum >> 8), std::uint8_t(sum)};
}

// Round brackets are needed here: they ask for eight bytes of 0xFF, where braces would list two
// values, 8 and 0xFF.
const Bytes kBlank(8, 0xFF);

// The simulator as a child process.
struct Sim {
    QProcess process;
    QString terminal;

    // Starts it and waits for the pseudo-terminal's path on its first line.
    bool start(const QStringList &arguments)
    {
        process.start(QStringLiteral(ZAZOVOD_SIM_PROGRAM), arguments);
        if (!process.waitForStarted())
            return false;
        // Output can arrive in pieces, so this waits until a whole line is buffered; a partial
        // line would give a cut-off path. The 5 seconds apply to each wait, not to the loop as a
        // whole.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                return false;
        }
        // Trimming drops the line end, without which the path could be neither opened nor compared
        // with the link's target.
        terminal = QString::fromLocal8Bit(process.readLine()).trimmed();
        return !terminal.isEmpty();
    }

    // Asks the program to end, with SIGTERM on Unix, and gives its exit code. A program that dies
    // of the signal instead of handling it counts as crashed and gives -1, so a test expecting 0
    // also checks the orderly shutdown.
    int stop()
    {
        process.terminate();
        process.waitForFinished(5000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // A failed QVERIFY or QCOMPARE returns from the test at once, and several tests do not call
    // stop() at all. The child is therefore ended here, and waited for so that the QProcess is not
    // destroyed while it still runs.
    ~Sim()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// A file that cannot be opened reads as empty, so a missing log shows up as a failed comparison in
// the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The exit code and error output of a run that is expected to end by itself.
std::pair<int, QString> runToEnd(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(ZAZOVOD_SIM_PROGRAM), arguments);
    // A program that hangs or does not start gives -1. The refusal table expects only 1 and 2, so
    // such a run fails there.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString()};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}
} // namespace

void TestSimProgram::servesThroughItsLink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("box"));
    Sim sim;
    QVERIFY(sim.start({link}));
    QVERIFY(sim.terminal.startsWith(QLatin1String("/dev/")));
    // The link has to be in place by the time the first line is printed, as nothing here waits for
    // it.
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.terminal);
    {
        // The client lives in its own block so that its end of the terminal is closed before the
        // program is stopped.
        PtyClient client(link);
        QVERIFY(client.isOpen());
        QVERIFY(client.send(blockRead(0x1000)));
        QCOMPARE(client.receive(12), blockReply(kBlank));
    }
    QCOMPARE(sim.stop(), 0);
    // isSymLink() looks at the link itself. exists() would follow it and also report false for a
    // link left behind with its terminal gone.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimProgram::keepsChipContentsInAFile()
{
    QTemporaryDir dir;
    const QString contents = dir.filePath(QStringLiteral("chip.bin"));
    const Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
    {
        Sim sim;
        QVERIFY(sim.start({QStringLiteral("--memory"), contents}));
        PtyClient client(sim.terminal);
        // Opens a page at 0x0200 for one data pack, the 1 in byte 5. The reply 11 means that the
        // page is open, and the pack sent next completes it with 16.
        QVERIFY(client.send(request({2, 0x02, 0x00, 0, 0, 1, I2C, 2, 0, 0})));
        QCOMPARE(client.receive(1), Bytes{11});
        QVERIFY(client.send(request({3, 1, 2, 3, 4, 5, 6, 7, 8, 0})));
        QCOMPARE(client.receive(1), Bytes{16});
        // Written once the line is quiet, without waiting for the end.
        QTRY_COMPARE(QFileInfo(contents).size(), qint64(65536));
        QCOMPARE(sim.stop(), 0);
    }
    QFile file(contents);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole image is compared, so a byte written anywhere outside 0x200 to 0x207 fails the
    // test too.
    QByteArray expected(65536, char(0xFF));
    expected.replace(0x200, 8, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    QCOMPARE(file.readAll(), expected);
    // Closed before the second run, which opens the same file as its chip contents.
    file.close();

    Sim again;
    QVERIFY(again.start({QStringLiteral("--memory"), contents}));
    PtyClient client(again.terminal);
    // Both requests are sent before any reply is read, so the 24 bytes are two replies of 12 in
    // request order. The second block, at 0x208, must still be blank: the write ended after its
    // eight bytes.
    QVERIFY(client.send(blockRead(0x200) + blockRead(0x208)));
    QCOMPARE(client.receive(24), blockReply(data) + blockReply(kBlank));
}

void TestSimProgram::faultOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Bytes>("secondReply");
    Bytes spoiled = blockReply(kBlank);
    // Byte 11 is the low byte of the sum. Raising it from 0xFC to 0xFD leaves the data intact and
    // makes just the sum wrong.
    ++spoiled[11];
    QTest::newRow("error code") << QStringList{"--fault", "error-code", "--fault-at", "2", "--error-code", "15"} << Bytes{15};
    QTest::newRow("silence") << QStringList{"--fault", "silence", "--fault-at", "2"} << Bytes{};
    QTest::newRow("bad checksum") << QStringList{"--fault", "bad-checksum", "--fault-at", "2"} << spoiled;
    QTest::newRow("read refused") << QStringList{"--fault", "read-refused", "--fault-at", "2"} << Bytes{11};
    // The noise is given in hexadecimal, so "10" is the byte 0x10, while the error code "15" is
    // decimal.
    QTest::newRow("noisy error code")
        << QStringList{"--fault", "noisy-error", "--fault-at", "2", "--error-noise", "10", "--error-code", "15"}
        << Bytes{0x10, 15};
    // The delay of 150 is shorter than the wait of 300 that faultOptions() allows for the second
    // reply, so the full reply must still arrive.
    QTest::newRow("late within the wait") << QStringList{"--fault", "late", "--fault-at", "2", "--fault-delay", "150"}
                                          << blockReply(kBlank);
}

// Three reads with the fault set for the second: the ordinary replies before and after it show
// that the count starts at 1 and that the fault strikes once.
void TestSimProgram::faultOptions()
{
    QFETCH(QStringList, options);
    QFETCH(Bytes, secondReply);
    Sim sim;
    QVERIFY(sim.start(options));
    PtyClient client(sim.terminal);
    QVERIFY(client.send(blockRead(0)));
    QCOMPARE(client.receive(12), blockReply(kBlank));
    QVERIFY(client.send(blockRead(8)));
    // Twelve bytes are asked for even where one, two or none are expected, so that surplus bytes
    // would show in the comparison.
    QCOMPARE(client.receive(12, 300), secondReply);
    QVERIFY(client.send(blockRead(16)));
    QCOMPARE(client.receive(12), blockReply(kBlank));
}

void TestSimProgram::logsEachRequest_data()
{
    QTest::addColumn<Bytes>("sent");
    QTest::addColumn<int>("replyBytes");
    // The expected line is the request's name and its 12 bytes in hexadecimal, the last two being
    // the sum. For the register write 0x07 + 0x8C + 0x03 gives 00 96.
    QTest::addColumn<QString>("line");
    QTest::newRow("block read") << blockRead(0x1234) << 12 << "block-read 04 12 34 00 00 00 02 02 00 00 00 4e";
    QTest::newRow("page write") << request({2, 0x02, 0x00, 0, 0, 1, I2C, 2, 0, 0}) << 1
                                << "page-write 02 02 00 00 00 01 02 02 00 00 00 09";
    // Without an open page it is refused (10), and still logged as taken.
    QTest::newRow("data pack") << request({3, 1, 2, 3, 4, 5, 6, 7, 8, 0}) << 1
                               << "data 03 01 02 03 04 05 06 07 08 00 00 27";
    QTest::newRow("erase") << request({5, 0, 0, 0, 0, 0, 1, 0, 0, 0}) << 1
                           << "erase 05 00 00 00 00 00 01 00 00 00 00 06";
    QTest::newRow("register read") << request({6, 0, 0, 0, 0, 0, 3, 0, 0, 0}) << 1
                                   << "register-read 06 00 00 00 00 00 03 00 00 00 00 09";
    QTest::newRow("register write") << request({7, 0x8C, 0, 0, 0, 0, 3, 0, 0, 0}) << 1
                                    << "register-write 07 8c 00 00 00 00 03 00 00 00 00 96";
    // A command without a name is logged under its code, so 09 appears twice: once as the name and
    // once as the first byte.
    QTest::newRow("a code the box does not know") << request({9, 0, 0, 0, 0, 0, 0, 0, 0, 0}) << 1
                                                  << "09 09 00 00 00 00 00 00 00 00 00 00 09";
}

// --requests: a line for each request, in the file before the box answers
// it, so that whoever has the reply finds the line.
void TestSimProgram::logsEachRequest()
{
    QFETCH(Bytes, sent);
    QFETCH(int, replyBytes);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    Sim sim;
    QVERIFY(sim.start({QStringLiteral("--requests"), log}));
    PtyClient client(sim.terminal);
    QVERIFY(client.send(sent));
    // Only the reply's length is compared, since some of these requests are refused. Waiting for
    // the reply also has to come before reading the log, because the line is promised to be there
    // by then.
    QCOMPARE(client.receive(std::size_t(replyBytes)).size(), std::size_t(replyBytes));
    QCOMPARE(QString::fromLatin1(readAll(log)), line + QLatin1Char('\n'));
    // A second request adds its line after the first.
    QVERIFY(client.send(blockRead(0)));
    QCOMPARE(client.receive(12).size(), std::size_t(12));
    // The text ends in a line end, which would leave an empty last piece. Skipping empty pieces
    // makes the count equal to the number of lines.
    QCOMPARE(QString::fromLatin1(readAll(log)).split(u'\n', Qt::SkipEmptyParts).size(), 2);
}

void TestSimProgram::refusesBadInput_data()
{
    QTest::addColumn<QString>("existing"); // a file made before the run: "name:size"
    // An "@" here or in the message stands for the temporary folder, whose path is not known until
    // the test runs.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // A part of the error output, not the whole of it. For most options the name is enough to show
    // that the right one was refused.
    QTest::addColumn<QString>("message");
    QTest::newRow("contents file of another size") << "chip.bin:100" << QStringList{"--memory", "@/chip.bin"} << 2
                                                   << "not a chip contents file (100 bytes instead of 65536)";
    QTest::newRow("link path is a plain file") << "box:5" << QStringList{"@/box"} << 1 << "is not a symbolic link";
    QTest::newRow("unknown fault") << "" << QStringList{"--fault", "smoke"} << 2 << "unknown fault \"smoke\"";
    // Requests are counted from 1, so 0 names no request.
    QTest::newRow("fault at request 0") << "" << QStringList{"--fault", "silence", "--fault-at", "0"} << 2 << "--fault-at";
    QTest::newRow("error code 256") << "" << QStringList{"--error-code", "256"} << 2 << "--error-code";
    QTest::newRow("noise that is not hexadecimal") << "" << QStringList{"--error-noise", "3g"} << 2 << "--error-noise";
    // Two hexadecimal digits make a byte, so three digits leave half of one over.
    QTest::newRow("noise of half a byte") << "" << QStringList{"--error-noise", "3c1"} << 2 << "--error-noise";
    QTest::newRow("fault delay below 0") << "" << QStringList{"--fault-delay", "-1"} << 2 << "--fault-delay";
    QTest::newRow("random faults over 100 %") << "" << QStringList{"--random-faults", "101"} << 2 << "--random-faults";
    QTest::newRow("two link paths") << "" << QStringList{"a", "b"} << 2 << "only one link path";
    QTest::newRow("unknown option") << "" << QStringList{"--baud", "9600"} << 2 << "baud";
    QTest::newRow("requests log in a missing folder") << "" << QStringList{"--requests", "@/missing/requests.log"} << 2
                                                      << "cannot write @/missing/requests.log";
}

void TestSimProgram::refusesBadInput()
{
    QFETCH(QString, existing);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QByteArray before;
    QString existingPath;
    if (!existing.isEmpty()) {
        existingPath = dir.filePath(existing.section(':', 0, 0));
        // For "chip.bin:100" the name is the part before the colon and the content is 100 bytes of
        // 'x'.
        before = QByteArray(existing.section(':', 1).toInt(), 'x');
        // The file object ends with this block, which closes the file and writes its buffer out
        // before the program looks at it.
        QFile file(existingPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    for (QString &argument : arguments)
        argument.replace(QLatin1String("@"), dir.path());
    message.replace(QLatin1String("@"), dir.path());
    const auto [code, errors] = runToEnd(arguments);
    QCOMPARE(code, exitCode);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // A refused file must be left as it was: the program may neither resize, overwrite nor replace
    // it.
    if (!existingPath.isEmpty()) {
        QFile file(existingPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestSimProgram::helpListsTheOptions()
{
    QProcess process;
    process.start(QStringLiteral(ZAZOVOD_SIM_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    // "--fault " keeps its trailing space, since "--fault-at" or "--fault-delay" would otherwise
    // satisfy the search by themselves.
    for (const char *option : {"--memory", "--paced", "--page-write-time", "--fault ", "--fault-at", "--error-code",
                               "--error-noise", "--fault-delay", "--random-faults", "--seed", "--replug-after",
                               "--requests",
                               "[link]"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // Each kind is searched with two spaces before it and a colon after it. Otherwise "late" would
    // be found in "late-surplus" and "stray" in "stray-then-split", and a missing entry would go
    // unnoticed.
    for (const char *kind : {"error-code", "bad-checksum", "silence", "data-refused", "read-refused", "noisy-error",
                             "split", "extra-bytes", "late-surplus", "doubled", "byte-by-byte", "noise", "lookalikes",
                             "stray-then-split", "stray", "late", "unplug", "unplug-after-open"})
        QVERIFY2(help.contains(QLatin1String("  ") + QLatin1String(kind) + QLatin1Char(':')), kind);
}

void TestSimProgram::unpluggedBoxComesBackUnderItsLink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("box"));
    Sim sim;
    QVERIFY(sim.start({link, QStringLiteral("--fault"), QStringLiteral("unplug"), QStringLiteral("--replug-after"),
                       QStringLiteral("100")}));
    {
        // The first request triggers the unplugging, which the client sees as a hang-up. The
        // client is then closed before the box returns.
        PtyClient client(link);
        QVERIFY(client.send(blockRead(0)));
        QVERIFY(client.hungUp());
    }
    // The new pseudo-terminal's path on the next line, and the link on it.
    QTRY_VERIFY(sim.process.canReadLine());
    // start() has already taken the first line, so this is the path printed after the replug.
    const QString again = QString::fromLocal8Bit(sim.process.readLine()).trimmed();
    // Compared once, without retrying, so the link must point to the new terminal before its path
    // is printed.
    QCOMPARE(QFileInfo(link).symLinkTarget(), again);
    PtyClient client(link);
    QVERIFY(client.send(blockRead(0)));
    // The ordinary reply shows that the box does not unplug itself again after the replug.
    QCOMPARE(client.receive(12), blockReply(kBlank));
    QCOMPARE(sim.stop(), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
