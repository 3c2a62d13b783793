// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyClient.h"

#include "sim/BoxOnPty.h"

#include <QTest>

#include <atomic>
#include <memory>

// The box on a pseudo-terminal: requests cut from the byte stream, pacing,
// and the faults that only the line can show.
class TestBoxLine : public QObject {
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void pacedLineTakesTheWireTime();
    void pageWriteTimeDelaysTheLastPack();
    void splitReplyPausesInTheMiddle();
    void extraBytesFollowTheReply();
    void lineFaults_data();
    void lineFaults();
    void unpluggedBoxComesBackOnANewTerminal();
    void boxGoesAwayAfterTheOpen();
    void unaskedBytesReachTheProgram();
    void settlesOnceAfterAChange();
    void stopsDuringALongWait();
};

using Chunks = QList<Bytes>;
// The data tables carry Bytes and Chunks columns, which QFETCH can only read as declared
// metatypes. Qt covers QList of a declared type itself, so Bytes alone is declared here.
Q_DECLARE_METATYPE(Bytes)

namespace {
constexpr int I2C = 2, SPI = 5;
// Serves both as the delay given to the fault and as the least time the late reply row expects, so
// the two cannot drift apart.
constexpr int kLateMs = 300;

// Splits the address high byte first: 0x1238 goes out as 0x12, 0x38. The patterned box answers
// with a 12-byte block.
Bytes blockRead(int address)
{
    return request({4, address >> 8, address & 0xFF, 0, 0, 0, I2C, 2, 0, 0});
}

// The high address byte is added because i * 13 alone repeats every 256 bytes, and a box that
// ignored that byte would go unnoticed. Address 0 holds 0 but 0x100 holds 1; 0x1238 holds 216 + 18
// = 234.
void fillWithPattern(SimulatedBox &box)
{
    for (std::size_t i = 0; i < box.memory().size(); ++i)
        box.memory()[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
}

// What a box with the patterned memory answers to these requests, in order.
Bytes answers(const std::vector<Bytes> &requests)
{
    // A separate box computes the expected bytes without any line, so asking it never disturbs the
    // box under test. It starts afresh on every call; only requests within one call see each
    // other's effects.
    SimulatedBox reference;
    fillWithPattern(reference);
    Bytes all;
    for (const Bytes &r : requests)
        all = all + reference.handle(r.data(), int(r.size()));
    return all;
}

// The member order matters: sim is built from box, so box comes first. Destruction runs backwards,
// closing the client's descriptor before the line and the box go.
struct LineFixture {
    SimulatedBox box;
    BoxOnPty sim{box};
    std::unique_ptr<PtyClient> client;

    // Starts the line with `timing` and `fault`, and opens the program's side.
    bool up(LineTiming timing = {}, BoxFault fault = {}, std::function<void(const SimulatedBox &)> settled = {})
    {
        // The memory is filled before the line starts, so even the first request meets the
        // pattern. The client comes last because it needs the path of the started terminal.
        fillWithPattern(box);
        QString error;
        if (!sim.start(timing, fault, &error, std::move(settled)))
            return false;
        client = std::make_unique<PtyClient>(sim.path());
        return client->isOpen();
    }
};
} // namespace

void TestBoxLine::framing_data()
{
    QTest::addColumn<Chunks>("writes");
    QTest::addColumn<Bytes>("replies");
    const Bytes r0 = blockRead(0), r8 = blockRead(0x1238);
    const Bytes regWrite = request({7, 0x8C, 0, 0, 0, 0, SPI, 0});
    Bytes badSum = r8;
    // Flipping one bit makes the sum wrong whatever its value was. The box must still consume all
    // 12 bytes, answer with the single byte 12, and find the next request at its proper start.
    badSum[11] ^= 1;
    Chunks singles;
    for (std::uint8_t b : r0)
        singles << Bytes{b};
    QTest::newRow("a request in one write") << Chunks{r0} << answers({r0});
    QTest::newRow("a request byte by byte") << singles << answers({r0});
    // The empty chunk is no write: framing() takes it as the sign to pause.
    QTest::newRow("5 bytes, a pause, 7 bytes") << Chunks{Bytes(r0.begin(), r0.begin() + 5), Bytes{}, Bytes(r0.begin() + 5, r0.end())}
                                               << answers({r0});
    QTest::newRow("two requests in one write") << Chunks{r0 + r8} << answers({r0, r8});
    // The first write holds 12 + 6 bytes, so the box must keep the 6 left over until the other 6
    // arrive.
    QTest::newRow("a request and a half, then the rest")
        << Chunks{r0 + Bytes(regWrite.begin(), regWrite.begin() + 6), Bytes(regWrite.begin() + 6, regWrite.end())}
        << answers({r0, regWrite});
    QTest::newRow("a bad sum does not upset the framing") << Chunks{badSum + r8} << Bytes{12} + answers({r8});
}

void TestBoxLine::framing()
{
    QFETCH(Chunks, writes);
    QFETCH(Bytes, replies);
    LineFixture f;
    QVERIFY(f.up());
    for (const Bytes &chunk : writes) {
        if (chunk.empty())
            QTest::qWait(150); // a pause on the line: the box just waits for the rest
        else
            QVERIFY(f.client->send(chunk));
    }
    QCOMPARE(f.client->receive(replies.size()), replies);
    // receive() stops at the expected count, so a surplus reply would only show up in this extra
    // wait.
    QCOMPARE(f.client->receiveFor(50), Bytes{});
}

void TestBoxLine::pacedLineTakesTheWireTime()
{
    LineFixture f;
    QVERIFY(f.up({true, 0}));
    constexpr int kExchanges = 20;
    // Each exchange moves 12 bytes each way at 10 bits a byte.
    constexpr double wireMs = kExchanges * 24 * 10 * 1000.0 / 57600;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kExchanges; ++i) {
        // Waiting for each reply before the next request keeps the two directions from
        // overlapping, so the wire times add up.
        QVERIFY(f.client->send(blockRead(8 * i)));
        QCOMPARE(f.client->receive(12), answers({blockRead(8 * i)}));
    }
    const double elapsedMs = clock.nsecsElapsed() / 1e6;
    // 20 exchanges of 24 bytes at 10 bits are 4800 bits, about 83.3 ms at 57600 baud. The upper
    // limit, about 633 ms, leaves room for a busy machine.
    QVERIFY2(elapsedMs >= wireMs && elapsedMs < 4 * wireMs + 300, qPrintable(QString::number(elapsedMs)));
}

void TestBoxLine::pageWriteTimeDelaysTheLastPack()
{
    LineFixture f;
    QVERIFY(f.up({false, 120}));
    // Byte 5 announces one data pack, so the pack sent next is also the last and its
    // acknowledgement bears the 120 ms; this one comes without it.
    QVERIFY(f.client->send(request({2, 0, 0, 0, 0, 1, I2C, 2, 0, 0})));
    QCOMPARE(f.client->receive(1), Bytes{11});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.client->send(request({3, 1, 2, 3, 4, 5, 6, 7, 8, 0})));
    QCOMPARE(f.client->receive(1), Bytes{16});
    QVERIFY(clock.elapsed() >= 115);
}

void TestBoxLine::splitReplyPausesInTheMiddle()
{
    LineFixture f;
    QVERIFY(f.up({}, {BoxFault::Kind::SplitReply, 1, 0}));
    const Bytes reply = answers({blockRead(64)});
    QVERIFY(f.client->send(blockRead(64)));
    const Bytes first = f.client->receive(6);
    // The clock starts only once the first half has been received, when the pause is already
    // running, so the limit below is looser than the pause itself.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(first, Bytes(reply.begin(), reply.begin() + 6));
    QCOMPARE(f.client->receiveFor(80), Bytes{}); // nothing more during the pause
    const Bytes rest = f.client->receive(6);
    QVERIFY2(clock.elapsed() >= 120, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(first + rest, reply);
}

void TestBoxLine::extraBytesFollowTheReply()
{
    LineFixture f;
    QVERIFY(f.up({}, {BoxFault::Kind::ExtraBytes, 2, 0}));
    QVERIFY(f.client->send(blockRead(0)));
    QCOMPARE(f.client->receive(12), answers({blockRead(0)}));
    QVERIFY(f.client->send(blockRead(8)));
    // The fault hits the second request only: its 12-byte reply comes twice, 24 bytes in all.
    QCOMPARE(f.client->receive(24), answers({blockRead(8), blockRead(8)}));
    QCOMPARE(f.client->receiveFor(50), Bytes{});
}

void TestBoxLine::lineFaults_data()
{
    // The fault at the first request; all the bytes that come, and the
    // least time they take.
    QTest::addColumn<int>("kind");
    QTest::addColumn<Bytes>("request");
    QTest::addColumn<Bytes>("arrives");
    QTest::addColumn<int>("atLeastMs");
    using K = BoxFault::Kind;
    const Bytes read = blockRead(64);
    const Bytes block = answers({read});
    const Bytes registerWrite = request({7, 0x11, 0, 0, 0, 0, SPI, 0, 0, 0});
    const Bytes registerRead = request({6, 0, 0, 0, 0, 0, SPI, 0, 0, 0});
    QTest::newRow("late surplus") << int(K::LateSurplus) << read << block + Bytes{0x55, 0x04} << BoxLine::kLateSurplusMs;
    QTest::newRow("doubled acknowledgement") << int(K::DoubledReply) << registerWrite << Bytes{16, 16} << BoxLine::kDoubledGapMs;
    QTest::newRow("a block is not doubled") << int(K::DoubledReply) << read << block << 0;
    // Twelve bytes written singly have 11 gaps between them.
    QTest::newRow("byte by byte") << int(K::BytePerWrite) << read << block << 11 * BoxLine::kByteGapMs;
    QTest::newRow("noise in front") << int(K::NoiseInFront) << read << Bytes{0x00, 0xFF} + block << 0;
    QTest::newRow("stray byte") << int(K::StrayByte) << registerWrite << Bytes{16, 0x55} << BoxLine::kStrayDelayMs;
    // The noise contains 0x0B, 0x10 and 0x06, the values that begin real replies: 11, 16 and the 6
    // of a register read.
    QTest::newRow("lookalikes in front")
        << int(K::LookalikeNoise) << registerRead
        << Bytes{0x00, 0xFF, 0x55, 0xAA, 0x04, 0x0B, 0x10, 0x06, 0xA5} + Bytes{6, 0x8C} << 0;
    QTest::newRow("stray byte, then a split block") << int(K::StrayThenSplit) << read << Bytes{0x55} + block
                                                    << BoxLine::kSplitPauseMs;
    QTest::newRow("late reply") << int(K::LateReply) << registerWrite << Bytes{16} << kLateMs;
    // The 15 is the code lineFaults() puts into the fault, and it replaces the usual 16. The 0x10
    // before it is noise with the value of that acknowledgement.
    QTest::newRow("noisy error code") << int(K::NoisyErrorCode) << registerWrite << Bytes{0x3C, 0x10, 15} << 0;
}

void TestBoxLine::lineFaults()
{
    QFETCH(int, kind);
    // From here on this variable hides the function request().
    QFETCH(Bytes, request);
    QFETCH(Bytes, arrives);
    QFETCH(int, atLeastMs);
    LineFixture f;
    f.box.setStatusRegister(0x8C);
    BoxFault fault{BoxFault::Kind(kind), 1, 15};
    fault.delayMs = kLateMs;
    QVERIFY(f.up({}, fault));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.client->send(request));
    QCOMPARE(f.client->receive(arrives.size()), arrives);
    // Only a lower limit is checked, as a slow machine may add any delay.
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.client->receiveFor(50), Bytes{});
}

void TestBoxLine::unpluggedBoxComesBackOnANewTerminal()
{
    LineFixture f;
    QVERIFY(f.up({}, {BoxFault::Kind::Unplug, 2, 0}));
    QVERIFY(f.client->send(blockRead(0)));
    QCOMPARE(f.client->receive(12), answers({blockRead(0)}));
    QVERIFY(f.client->send(blockRead(8)));
    QVERIFY(f.client->hungUp());
    // The path must be read after the replug has been counted, since the box returns on a new
    // terminal. Its memory survives, so the pattern is still expected.
    QTRY_COMPARE(f.sim.replugs(), 1);
    PtyClient again(f.sim.path());
    QVERIFY(again.isOpen());
    QVERIFY(again.send(blockRead(16)));
    QCOMPARE(again.receive(12), answers({blockRead(16)}));
}

void TestBoxLine::boxGoesAwayAfterTheOpen()
{
    // Nothing happens while nobody opens the line; once the program's side
    // is open the box goes away after the delay, without any request.
    BoxFault fault{BoxFault::Kind::UnplugAfterOpen, 1, 0};
    fault.delayMs = 200;
    // LineFixture::up() would open the client at once, so the test fills the box and starts the
    // line itself.
    LineFixture f;
    f.box.setStatusRegister(0x8C);
    fillWithPattern(f.box);
    QString error;
    QVERIFY(f.sim.start({}, fault, &error));
    // Twice the fault's delay passes unopened, which shows that the delay counts from the open and
    // not from the start.
    QTest::qWait(400);
    QCOMPARE(f.sim.replugs(), 0);
    QElapsedTimer clock;
    clock.start();
    PtyClient client(f.sim.path());
    QVERIFY(client.isOpen());
    QVERIFY(client.hungUp());
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(f.sim.replugs(), 1);
    // Once only: the box on the new terminal stays.
    PtyClient again(f.sim.path());
    QVERIFY(again.isOpen());
    QVERIFY(!again.hungUp(400));
    QVERIFY(again.send(blockRead(16)));
    QCOMPARE(again.receive(12), answers({blockRead(16)}));
}

void TestBoxLine::unaskedBytesReachTheProgram()
{
    LineFixture f;
    QVERIFY(f.up());
    f.sim.line().sendUnasked({0x55, 0x00, 0xAA});
    QCOMPARE(f.client->receive(3), (Bytes{0x55, 0x00, 0xAA}));
}

void TestBoxLine::settlesOnceAfterAChange()
{
    // The callback refers to these, so they are declared before the fixture and outlive it. The
    // byte is stored before the count rises, so whoever sees the count at 1 also sees the byte.
    std::atomic<int> settled{0};
    std::atomic<int> settledByte{-1};
    LineFixture f;
    QVERIFY(f.up({}, {}, [&](const SimulatedBox &box) {
        settledByte = box.memory()[0x100];
        ++settled;
    }));
    // A read changes nothing and must not count as a change; the final count of 1 covers this too.
    QVERIFY(f.client->send(blockRead(0)));
    QCOMPARE(f.client->receive(12).size(), std::size_t(12));
    QVERIFY(f.client->send(request({2, 0x01, 0x00, 0, 0, 1, I2C, 2, 0, 0}) + request({3, 0x5A, 2, 3, 4, 5, 6, 7, 8, 0})));
    QCOMPARE(f.client->receive(2), (Bytes{11, 16}));
    QTRY_COMPARE(settled.load(), 1);
    QCOMPARE(settledByte.load(), 0x5A);
    QCOMPARE(f.client->receiveFor(2 * BoxLine::kSettleMs), Bytes{});
    QCOMPARE(settled.load(), 1);
}

void TestBoxLine::stopsDuringALongWait()
{
    LineFixture f;
    QVERIFY(f.up({false, 60000}));
    QVERIFY(f.client->send(request({2, 0, 0, 0, 0, 1, I2C, 2, 0, 0}) + request({3, 1, 2, 3, 4, 5, 6, 7, 8, 0})));
    QCOMPARE(f.client->receive(1), Bytes{11});
    // Gives the box time to take the data pack and enter its 60-second write wait, which stop()
    // then has to cut short.
    QTest::qWait(20);
    QElapsedTimer clock;
    clock.start();
    f.sim.stop();
    QVERIFY(clock.elapsed() < 2000);
}

QTEST_GUILESS_MAIN(TestBoxLine)
#include "tst_boxline.moc"
