#include "PtyLinkFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QTest>

// The QSerialPort adapter and the link against the simulated box on a
// pseudo-terminal: opening, reply framing on a real line, faults, the
// watchdog, and a port that cannot be opened.
class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void openingMapsComOneToTheBox();
    void deviceOverrideWinsOverTheSettings();
    void readChain_data();
    void readChain();
    void shortReplies_data();
    void shortReplies();
    void silenceEndsInTheWatchdog();
    void bytesWhileNothingWaitsAreDropped();
    void portThatCannotBeOpened_data();
    void portThatCannotBeOpened();
    void choosingTheOpenPortAgainReopensIt();
    void wholeChipRead();
    void againstTheSimulatorProgram();
};

Q_DECLARE_METATYPE(Frames)

namespace {
Frame spoiled(Frame reply)
{
    ++reply[11];
    return reply;
}
} // namespace

void TestSerialLink::openingMapsComOneToTheBox()
{
    PtyLinkFixture f;
    QVERIFY(f.up());
    QVERIFY(f.port.isOpen());
    QCOMPARE(f.port.devicePath(), f.sim.path());
    QVERIFY(f.windows.messages.empty());
    // A pseudo-terminal has no modem lines; the open stands all the same.
    for (Command c : {Command::N3, Command::N4, Command::N5, Command::N6, Command::N10, Command::N29})
        QVERIFY(f.windows.commands[c]);
}

void TestSerialLink::deviceOverrideWinsOverTheSettings()
{
    PtyLinkFixture f;
    QVERIFY(f.up());
    f.settings.map(1, QStringLiteral("/nonexistent/tty"));
    f.link.COM1Click();
    QVERIFY(!f.state.PortOpen);
    f.port.setDeviceOverride(QStringLiteral("COM1"), f.sim.path());
    f.link.COM1Click();
    QVERIFY(f.state.PortOpen);
    QCOMPARE(f.port.devicePath(), f.sim.path());
}

void TestSerialLink::readChain_data()
{
    // Three blocks read back to back, the fault at the second request.
    QTest::addColumn<int>("fault");
    QTest::addColumn<Frames>("replies");
    using K = BoxFault::Kind;
    const Frames clean{patternReply(0), patternReply(8), patternReply(16)};
    QTest::newRow("clean") << int(K::None) << clean;
    QTest::newRow("reply split by a 150 ms pause") << int(K::SplitReply) << clean;
    QTest::newRow("two replies' worth in one burst") << int(K::ExtraBytes) << clean;
    QTest::newRow("one-byte error code") << int(K::ErrorCode) << Frames{patternReply(0), {13}};
    QTest::newRow("wrong reply checksum") << int(K::WrongChecksum) << Frames{patternReply(0), spoiled(patternReply(8)), patternReply(16)};
}

void TestSerialLink::readChain()
{
    QFETCH(int, fault);
    QFETCH(Frames, replies);
    PtyLinkFixture f;
    QVERIFY(f.up({BoxFault::Kind(fault), 2, 13}));
    f.readBlocks(3);
    QTRY_VERIFY(f.settled());
    QCOMPARE(f.replies, replies);
    QVERIFY(f.windows.messages.empty()); // no watchdog
}

void TestSerialLink::shortReplies_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<TPack>("request");
    QTest::addColumn<Frame>("reply");
    QTest::newRow("register read") << int(Operation::RegRead) << TPack{6, 0, 0, 0, 0, 0, 5, 0} << Frame{6, 0x8C};
    QTest::newRow("register write") << int(Operation::RegWrite) << TPack{7, 0x11, 0, 0, 0, 0, 5, 0} << Frame{16};
    QTest::newRow("page-write start") << int(Operation::Write) << TPack{2, 0, 0x80, 0, 0, 16, 2, 2} << Frame{11};
    QTest::newRow("erase") << int(Operation::Erase) << TPack{5, 0, 0, 0, 0, 0, 3, 2} << Frame{16};
    QTest::newRow("register read refused, one byte") << int(Operation::RegRead) << TPack{6, 0, 0, 0, 0, 0, 3, 2} << Frame{10};
}

void TestSerialLink::shortReplies()
{
    QFETCH(int, op);
    QFETCH(TPack, request);
    QFETCH(Frame, reply);
    PtyLinkFixture f;
    QVERIFY(f.up());
    f.sim.line().withBox([](SimulatedBox &box) { box.setStatusRegister(0x8C); });
    f.send(Operation(op), request);
    QTRY_VERIFY(f.settled());
    QCOMPARE(f.replies, Frames{reply});
}

void TestSerialLink::silenceEndsInTheWatchdog()
{
    PtyLinkFixture f;
    QVERIFY(f.up({BoxFault::Kind::Silence, 2, 0}));
    f.readBlocks(3);
    QTRY_COMPARE(f.windows.messages.size(), std::size_t(1));
    QCOMPARE(f.windows.lastMessage().caption, Text(TextKey::SCaptionError));
    QCOMPARE(f.windows.lastMessage().text, Text(TextKey::SErrNoProgrammer));
    QCOMPARE(f.windows.closed, std::vector<Dialog>{Dialog::Read});
    QVERIFY(!f.state.AwaitingReply && !f.state.Reading);
    QVERIFY(!f.clock.watchdogArmed());
    QCOMPARE(f.replies, Frames{patternReply(0)});
    // The line is usable again.
    f.replies.clear();
    f.readBlocks(1);
    QTRY_VERIFY(f.settled());
    QCOMPARE(f.replies, Frames{patternReply(0)});
}

void TestSerialLink::bytesWhileNothingWaitsAreDropped()
{
    PtyLinkFixture f;
    QVERIFY(f.up());
    const Frame stray = patternReply(8);
    f.sim.line().sendUnasked(stray);
    QTRY_VERIFY(f.tap.bytes == 12 && !f.tap.inBurst);
    QVERIFY(f.replies.empty());
    f.readBlocks(2);
    QTRY_VERIFY(f.settled());
    QCOMPARE(f.replies, (Frames{patternReply(0), patternReply(8)}));
}

void TestSerialLink::portThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("device"); // "@" stands for a temporary directory
    QTest::addColumn<int>("port");
    QTest::newRow("no such device") << "/dev/zazovod-no-such-tty" << 2;
    QTest::newRow("a plain file") << "@/plain" << 2;
    QTest::newRow("a directory") << "@" << 8;
}

void TestSerialLink::portThatCannotBeOpened()
{
    QFETCH(QString, device);
    QFETCH(int, port);
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    PtyLinkFixture f;
    QVERIFY(f.up());
    f.settings.map(port, device.replace(QLatin1String("@"), dir.path()));
    f.link.COMClick(port);
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    QCOMPARE(f.windows.lastMessage().caption, Text(TextKey::SCaptionError));
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("串口被占用或没有此串口"));
    QVERIFY(!f.state.PortOpen);
    QVERIFY(!f.port.isOpen()); // the box's port was closed first
    QCOMPARE(f.windows.markedPort, port);
    // Back to COM1, which works.
    f.link.COM1Click();
    QVERIFY(f.state.PortOpen);
    f.readBlocks(1);
    QTRY_VERIFY(f.settled());
    QCOMPARE(f.replies, Frames{patternReply(0)});
}

void TestSerialLink::choosingTheOpenPortAgainReopensIt()
{
    PtyLinkFixture f;
    QVERIFY(f.up());
    f.readBlocks(1);
    QTRY_VERIFY(f.settled());
    f.link.COM1Click();
    QVERIFY(f.state.PortOpen);
    QVERIFY(f.windows.messages.empty());
    f.replies.clear();
    f.readBlocks(2);
    QTRY_VERIFY(f.settled());
    QCOMPARE(f.replies, (Frames{patternReply(0), patternReply(8)}));
}

void TestSerialLink::wholeChipRead()
{
    // 8192 exchanges, as many as a 64 KiB Read, over the unpaced line.
    constexpr int kBlocks = 8192;
    PtyLinkFixture f;
    QVERIFY(f.up());
    // A plain event loop, as the program runs it (QTRY's polling would sleep
    // between the exchanges).
    QEventLoop loop;
    f.onReadEnd = [&] { loop.quit(); };
    QTimer::singleShot(40000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    f.readBlocks(kBlocks);
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(f.replies.size(), std::size_t(kBlocks));
    const SimulatedBox::Memory memory = f.sim.line().withBox([](SimulatedBox &box) { return box.memory(); });
    for (int b = 0; b < kBlocks; ++b) {
        const Frame &reply = f.replies[std::size_t(b)];
        QCOMPARE(reply.size(), std::size_t(12));
        QVERIFY(std::equal(reply.begin() + 1, reply.begin() + 9, memory.begin() + 8 * b));
    }
    QVERIFY(f.windows.messages.empty());
    qInfo("%d block exchanges over the unpaced pseudo-terminal: %lld ms", kBlocks, elapsed);
}

void TestSerialLink::againstTheSimulatorProgram()
{
    // zazovod-sim in its own process, reached through its link path.
    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("box"));
    QProcess sim;
    sim.start(QStringLiteral(ZAZOVOD_SIM_PROGRAM), {linkPath});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(sim.canReadLine());
    SerialLinkFixture f;
    f.settings.map(1, linkPath);
    f.link.COM1Click();
    QVERIFY(f.state.PortOpen);

    const Frame data{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};
    const std::vector<TPack> requests{
        {2, 0, 0, 0, 0, 2, 2, 2},                                          // page of two packs at 0
        {3, data[0], data[1], data[2], data[3], data[4], data[5], data[6], data[7]},
        {3, 0, 0, 0, 0, 0, 0, 0, 0},
        {7, 0x8C, 0, 0, 0, 0, 5, 0},                                       // register write
        {6, 0, 0, 0, 0, 0, 5, 0},                                          // register read
    };
    const Operation ops[] = {Operation::Write, Operation::Write, Operation::Write, Operation::RegWrite, Operation::RegRead};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        f.send(ops[i], requests[i]);
        QTRY_VERIFY(!f.state.AwaitingReply);
    }
    QCOMPARE(f.replies, (Frames{{11}, {16}, {16}, {16}, {6, 0x8C}}));
    f.replies.clear();
    f.readBlocks(3);
    QTRY_VERIFY(f.settled());
    QCOMPARE(f.replies.size(), std::size_t(3));
    QCOMPARE(Frame(f.replies[0].begin() + 1, f.replies[0].begin() + 9), data);
    QCOMPARE(Frame(f.replies[1].begin() + 1, f.replies[1].begin() + 9), Frame(8, 0));
    QCOMPARE(Frame(f.replies[2].begin() + 1, f.replies[2].begin() + 9), Frame(8, 0xFF));
    f.port.close();
    sim.terminate();
    QVERIFY(sim.waitForFinished());
    QCOMPARE(sim.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
