// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyLinkFixture.h"

#include "sim/PseudoTerminal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QTest>

#include <unistd.h>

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
    void bytesKeepComingWhileAHandlerRunsAModalLoop();
    void bytesWithinTheWireTime_data();
    void bytesWithinTheWireTime();
    void doubledAcknowledgementStaysOffTheLink();
    void unpluggedBoxClosesThePort();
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
    for (Command c : {Command::Read, Command::Program, Command::Erase, Command::Verify, Command::BlankCheck, Command::Register})
        QVERIFY(f.windows.commands[c]);
}

void TestSerialLink::deviceOverrideWinsOverTheSettings()
{
    PtyLinkFixture f;
    QVERIFY(f.up());
    f.settings.map(1, QStringLiteral("/nonexistent/tty"));
    f.link.openPortNumber(1);
    QVERIFY(!f.state.PortOpen);
    f.port.setDeviceOverride(QStringLiteral("COM1"), f.sim.path());
    f.link.openPortNumber(1);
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
    f.link.openPortNumber(port);
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    QCOMPARE(f.windows.lastMessage().caption, Text(TextKey::SCaptionError));
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("串口被占用或没有此串口"));
    QVERIFY(!f.state.PortOpen);
    QVERIFY(!f.port.isOpen()); // the box's port was closed first
    // Back to COM1, which works.
    f.link.openPortNumber(1);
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
    f.link.openPortNumber(1);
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
    f.link.openPortNumber(1);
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

namespace {
// Records what the adapter hands over; the end of a burst shows as an
// empty chunk.
struct RecordingReceiver : SerialReceiver {
    Frames chunks;
    int lost = 0;
    std::function<void()> onFirstBytes;
    void bytesArrived(const std::uint8_t *data, int count) override
    {
        chunks.emplace_back(data, data + count);
        if (chunks.size() == 1 && onFirstBytes)
            onFirstBytes();
    }
    void lineSilent() override { chunks.emplace_back(); }
    void lineLost() override { ++lost; }
};

// The box's end of a pseudo-terminal, played by the test itself.
struct BareLine {
    PseudoTerminal terminal;
    QSerialPortAdapter port;
    RecordingReceiver receiver;

    bool up(LineKind kind)
    {
        QString error;
        if (!terminal.open(&error))
            return false;
        port.setLineKind(kind);
        port.setReceiver(&receiver);
        return port.open(terminal.path());
    }
    void boxSends(const Frame &bytes) { QVERIFY(::write(terminal.masterFd(), bytes.data(), bytes.size()) == ssize_t(bytes.size())); }
};
} // namespace

void TestSerialLink::bytesKeepComingWhileAHandlerRunsAModalLoop()
{
    // A handler that shows a message box runs a modal loop inside the
    // delivery of its reply; bytes that come meanwhile are handed over then,
    // not held back until the box is closed.
    BareLine line;
    QVERIFY(line.up(LineKind::Detect));
    bool secondWhileOpen = false;
    line.receiver.onFirstBytes = [&] {
        line.boxSends({0xAA});
        QTRY_VERIFY(line.receiver.chunks.size() >= 2);
        secondWhileOpen = true;
    };
    line.boxSends({0x55});
    QTRY_VERIFY(secondWhileOpen);
    QCOMPARE(line.receiver.chunks.at(0), Frame{0x55});
    QCOMPARE(line.receiver.chunks.at(1), Frame{0xAA});
}

void TestSerialLink::bytesWithinTheWireTime_data()
{
    // A byte comes at once after a request is written, the reply (if any)
    // after the request's wire time. On a serial line the early byte cannot
    // belong to the reply: it is dropped when the reply comes, and handed
    // over only when the line stays silent. A pseudo-terminal has no wire
    // time, and the adapter finds that out itself.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("reply");
    QTest::addColumn<bool>("wireTime");
    QTest::addColumn<Frames>("handed");
    const Frame early{0x10};
    const Frame reply{0x0B};
    QTest::newRow("serial line, then the reply") << int(LineKind::SerialLine) << true << true << Frames{reply, {}};
    QTest::newRow("serial line, then silence") << int(LineKind::SerialLine) << false << true << Frames{early, {}};
    QTest::newRow("pseudo-terminal found") << int(LineKind::Detect) << true << false << Frames{early, reply, {}};
}

void TestSerialLink::bytesWithinTheWireTime()
{
    QFETCH(int, kind);
    QFETCH(bool, reply);
    QFETCH(bool, wireTime);
    QFETCH(Frames, handed);
    BareLine line;
    QVERIFY(line.up(LineKind(kind)));
    QCOMPARE(line.port.hasWireTime(), wireTime);
    const TPack request{2, 0, 0, 0, 0, 1, 2, 2, 0, 0, 0, 0};
    QElapsedTimer clock;
    clock.start();
    QVERIFY(line.port.write(request.data(), int(request.size())));
    line.boxSends({0x10});
    if (reply) {
        QTRY_VERIFY(clock.elapsed() > 2 * QSerialPortAdapter::kRequestWireTime.count() / 1000);
        line.boxSends({0x0B});
    }
    QTRY_VERIFY(!line.receiver.chunks.empty() && line.receiver.chunks.back().empty());
    QCOMPARE(line.receiver.chunks, handed);
}

void TestSerialLink::doubledAcknowledgementStaysOffTheLink()
{
    // The box acknowledges the first data pack twice, the copy 1 ms after
    // the first, while the next pack is already on its way: on a
    // paced line the copy is not taken for the next pack's acknowledgement,
    // so each pack is acknowledged by its own reply and no acknowledgement
    // is left to come after the last one.
    PtyLinkFixture f;
    f.port.setLineKind(LineKind::SerialLine);
    QVERIFY(f.up({BoxFault::Kind::DoubledReply, 2, 0}, LineTiming{true, 0}));
    f.chain(Operation::Write, {{2, 0, 0, 0, 0, 3, 2, 2},
                               {3, 1, 2, 3, 4, 5, 6, 7, 8},
                               {3, 9, 10, 11, 12, 13, 14, 15, 16},
                               {3, 17, 18, 19, 20, 21, 22, 23, 24}});
    QVERIFY(runUntil([&] { return f.replies.size() == 4; }));
    QCOMPARE(f.replies, (Frames{{11}, {16}, {16}, {16}}));
    const int bytes = f.tap.bytes;
    QVERIFY(!runUntil([&] { return f.tap.bytes != bytes; }, 50));
    const SimulatedBox::Memory memory = f.sim.line().withBox([](SimulatedBox &box) { return box.memory(); });
    for (int i = 0; i < 24; ++i)
        QCOMPARE(int(memory[std::size_t(i)]), i + 1);
}

void TestSerialLink::unpluggedBoxClosesThePort()
{
    // The box goes away while a read waits: the port closes, the link no
    // longer takes it for open, the read ends at once with the watchdog's
    // message; choosing COM1 again, where the box came back, works.
    PtyLinkFixture f;
    QVERIFY(f.up({BoxFault::Kind::Unplug, 2, 0}));
    QElapsedTimer clock;
    clock.start();
    f.readBlocks(3);
    QTRY_COMPARE(f.windows.messages.size(), std::size_t(1));
    QVERIFY(clock.elapsed() < QuickClock::kWatchdogMs);
    QCOMPARE(f.windows.lastMessage().text, Text(TextKey::SErrNoProgrammer));
    QCOMPARE(f.windows.closed, std::vector<Dialog>{Dialog::Read});
    QVERIFY(!f.state.PortOpen);
    QVERIFY(!f.port.isOpen());
    QVERIFY(!f.state.AwaitingReply);
    QTRY_COMPARE(f.sim.replugs(), 1);
    f.settings.map(1, f.sim.path());
    f.link.openPortNumber(1);
    QVERIFY(f.state.PortOpen);
    f.replies.clear();
    f.readBlocks(2);
    QTRY_VERIFY(f.settled() && f.replies.size() == 2);
    QCOMPARE(f.replies, (Frames{patternReply(0), patternReply(8)}));
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
