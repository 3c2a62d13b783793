// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkFixture.h"

#include <QTest>

// The replies handed to the waiting handler for a sequence of reads and
// silences on the line.
class TestFramer : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void anEchoIsNoReply_data();
    void anEchoIsNoReply();
    void pendingBytesOfAnOldExchangeAreForgotten();
    void classicBurstsDeliverEverythingAtTheSilence();
};

using Frame = FakeSerialPort::Frame;
using Frames = std::vector<Frame>;
Q_DECLARE_METATYPE(Frames)

namespace {
// An empty frame in the input stands for a silence of more than 100 ms; in
// what is delivered, for a reply that came garbled.
const Frame kSilence{};
// Has the same value as kSilence; the side of the table it stands on gives it its meaning. A reply
// handler called with a count of 0 would record the same empty frame.
const Frame kGarbled{};
// Twelve bytes with the last two left at zero. Without summed() the block therefore has no valid
// sum, which the error-burst and classic-burst cases make use of.
Frame block(std::uint8_t first = 4)
{
    return {first, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0};
}
// The frame with its sum in bytes 10 and 11.
Frame summed(Frame f)
{
    // The sum is stored high byte first, and both bytes are still zero when it is taken.
    const int sum = frameSum(f.data());
    f[10] = std::uint8_t(sum >> 8);
    f[11] = std::uint8_t(sum);
    return f;
}
// Takes the bytes from `from` up to `to`, not included, so part(f, 0, 5) and part(f, 5, 12)
// together make the whole block.
Frame part(const Frame &f, int from, int to)
{
    return Frame(f.begin() + from, f.begin() + to);
}
Frame join(const Frame &a, const Frame &b)
{
    Frame r = a;
    r.insert(r.end(), b.begin(), b.end());
    return r;
}
} // namespace

void TestFramer::replies_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("command"); // of the request that went out
    QTest::addColumn<Frames>("input");
    QTest::addColumn<Frames>("delivered");
    const int read = int(Operation::Read);
    const int write = int(Operation::Write);
    const int regRead = int(Operation::RegRead);
    const Frame good = summed(block());
    // The last sum byte is one too high, so the length and the leading code are right and nothing
    // but the sum tells it from a good block.
    const Frame bad = join(part(good, 0, 11), {std::uint8_t(good[11] + 1)});
    QTest::newRow("whole block at once") << read << 4 << Frames{good} << Frames{good};
    // A silence in the middle of a block must not end it: the first five bytes are kept until the
    // other seven arrive.
    QTest::newRow("block split by a pause") << read << 4 << Frames{part(good, 0, 5), kSilence, part(good, 5, 12)} << Frames{good};
    QTest::newRow("block in single bytes") << read << 4
        << [&] { Frames fs; for (std::uint8_t b : good) fs.push_back({b}); return fs; }() << Frames{good};
    // Both blocks arrive in a single receive, before the loop in replies() can stop, so it is the
    // link that has to hold back the second one.
    QTest::newRow("two replies in one read") << read << 4 << Frames{join(good, summed(block(9)))} << Frames{good};
    QTest::newRow("one-byte error code") << read << 4 << Frames{{13}, kSilence} << Frames{{13}};
    // 13 is not the block code 4, so it may be the start of a longer error burst and is held until
    // the line goes quiet.
    QTest::newRow("error code waits for its burst") << read << 4 << Frames{{13}} << Frames{};
    QTest::newRow("error burst of full length") << read << 4 << Frames{block(13), kSilence} << Frames{block(13)};
    // 14 bytes arrive and the first 12, the length of a frame, are delivered.
    QTest::newRow("long error burst is cut") << read << 4 << Frames{join(block(13), {1, 2}), kSilence} << Frames{block(13)};
    QTest::newRow("block with a bad sum waits for its burst") << read << 4 << Frames{bad} << Frames{};
    // At the silence the bad block goes to the reply handler unchanged, not to the bad-frame
    // handler.
    QTest::newRow("block with a bad sum at the silence") << read << 4 << Frames{bad, kSilence} << Frames{bad};
    QTest::newRow("noise in front of a block") << read << 4 << Frames{join({0x55, 0x00}, good)} << Frames{good};
    QTest::newRow("late surplus, then the block") << read << 4 << Frames{{0x55, 0x04}, good} << Frames{good};
    // The stray byte equals the block code, so a block seems to start one byte early. The sum
    // fails there, and the search has to go on from the next byte instead of discarding all
    // twelve.
    QTest::newRow("a stray success code in front") << read << 4 << Frames{join({0x04}, good)} << Frames{good};
    QTest::newRow("noise, then the block byte by byte") << read << 4
        << [&] { Frames fs{{0xFF}}; for (std::uint8_t b : good) fs.push_back({b}); return fs; }() << Frames{good};
    // Far more noise than a frame holds must neither fill up a buffer nor push out the block that
    // follows it.
    QTest::newRow("a block behind a flood of noise") << read << 4 << Frames{Frame(3000, 0x55), good} << Frames{good};
    QTest::newRow("noise alone is an error report") << read << 4 << Frames{{0x55}, kSilence} << Frames{{0x55}};
    // The acknowledgement depends on the command sent: 11 answers command 2, and 16 answers
    // command 3. It is delivered at once, with no silence needed.
    QTest::newRow("page acknowledged") << write << 2 << Frames{{11}} << Frames{{11}};
    QTest::newRow("data pack acknowledged") << write << 3 << Frames{{16}} << Frames{{16}};
    // Repeats of the same status byte count as one acknowledgement, whereas different bytes behind
    // it, as in the next row, do not.
    QTest::newRow("status byte repeated") << write << 3 << Frames{{16, 16, 16}} << Frames{{16}};
    QTest::newRow("status byte with surplus waits for its burst") << write << 3 << Frames{{16, 0x55}} << Frames{};
    // A status byte or register reply carries no sum: among other bytes it
    // cannot be told from noise, and is never taken for success.
    QTest::newRow("stray bytes before the acknowledgement") << write << 3 << Frames{{0x55, 0x04}, {16}, kSilence}
                                                            << Frames{kGarbled};
    // 11 would be right for command 2, but the request was command 3. The 16 after it no longer
    // stands alone, so the exchange counts as garbled.
    QTest::newRow("a late page acknowledgement before a data one") << write << 3 << Frames{{11}, {16}, kSilence}
                                                                   << Frames{kGarbled};
    // 0x10 is the acknowledgement 16 and 0x0F the error code 15. With both on the line neither can
    // be believed.
    QTest::newRow("a stray acknowledgement before an error code") << write << 3 << Frames{{0x10, 0x0F}, kSilence}
                                                                  << Frames{kGarbled};
    QTest::newRow("noise and an acknowledgement before an error code") << write << 3
                                                                       << Frames{{0x3C, 0x10, 0x0F}, kSilence}
                                                                       << Frames{kGarbled};
    QTest::newRow("an error code after an acknowledgement") << write << 3 << Frames{{0x0F}, {0x10}, kSilence}
                                                            << Frames{kGarbled};
    // No acknowledgement is among the noise here, so the closing 0x0F is delivered as the failure
    // it reports. Compare the row with 0x10 in the middle, which ends as garbled.
    QTest::newRow("noise before an error code") << write << 3 << Frames{{0x3C, 0x55}, {0x0F}, kSilence}
                                                << Frames{{0x0F}};
    QTest::newRow("an error code alone, then silence") << write << 3 << Frames{{15}, kSilence} << Frames{{15}};
    // 16 acknowledges command 3, not command 2, so here it is treated like an error code and not
    // delivered before a silence.
    QTest::newRow("an error code waits for its burst") << write << 2 << Frames{{16}} << Frames{};
    QTest::newRow("register reply") << regRead << 6 << Frames{{6, 0x8C}} << Frames{{6, 0x8C}};
    // The code byte alone is an incomplete reply, and the silence after it does not end the wait
    // for the value byte.
    QTest::newRow("register reply split") << regRead << 6 << Frames{{6}, kSilence, {0x8C}} << Frames{{6, 0x8C}};
    // The 7 makes the reply three bytes long. With no sum to show which two belong together, it is
    // reported as garbled.
    QTest::newRow("register reply split, a byte behind it") << regRead << 6 << Frames{{6}, kSilence, {0x8C, 7}, kSilence}
                                                            << Frames{kGarbled};
    QTest::newRow("register reply behind noise") << regRead << 6 << Frames{{0x55, 0x04}, {6, 0x8C}, kSilence}
                                                 << Frames{kGarbled};
    // The noise ends in 06 A5, which looks just like a register reply. Delivering it would hand
    // over a false register value, so the whole burst is garbled.
    QTest::newRow("a register reply in the noise before the reply") << regRead << 6
        << Frames{{0x00, 0xFF, 0x55, 0xAA, 0x04, 0x0B, 0x10, 0x06, 0xA5}, {0x06, 0x00}, kSilence} << Frames{kGarbled};
    QTest::newRow("register failure byte") << regRead << 6 << Frames{{15}, kSilence} << Frames{{15}};
    QTest::newRow("a stray byte, then a block split by a pause") << read << 4
        << Frames{join({0x55}, part(good, 0, 5)), kSilence, part(good, 5, 12)} << Frames{good};
    // The start of a block behind noise is kept at the silence and not reported, because the rest
    // may still come, as in the row before.
    QTest::newRow("a block cut short after noise") << read << 4
        << Frames{join({0x55}, part(good, 0, 5)), kSilence} << Frames{};
    QTest::newRow("silence alone") << read << 4 << Frames{kSilence} << Frames{};
}

void TestFramer::replies()
{
    QFETCH(int, op);
    QFETCH(int, command);
    QFETCH(Frames, input);
    QFETCH(Frames, delivered);
    LinkFixture f;
    f.port.open(QStringLiteral("COM1"));
    Frames seen;
    // The handler keeps waiting, so that later bytes would be delivered too.
    f.link.setReplyHandler(Operation(op), [&](const std::uint8_t *data, int count) {
        seen.emplace_back(data, data + count);
    });
    f.link.setBadFrameHandler(Operation(op), [&] { seen.push_back(kGarbled); });
    // Set before the request goes out, since the expected reply follows from the command: the page
    // and data pack rows differ in it.
    f.state.SendBuf[0] = std::uint8_t(command);
    f.link.setAwaiting(Operation(op), true);
    f.link.sendRequest();
    // Each frame is one receive call, so how a row divides its bytes is part of what it tests.
    for (const Frame &chunk : input) {
        if (chunk.empty())
            f.port.silence();
        else
            f.port.receive(chunk);
        if (!seen.empty())
            break; // the operation would have moved on after its reply
    }
    QCOMPARE(seen, delivered);
}

void TestFramer::anEchoIsNoReply_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("chunk");     // the echo comes in pieces of this many bytes
    QTest::addColumn<Frames>("after");  // what follows the first bytes of the request
    QTest::addColumn<Frames>("delivered");
    QTest::addColumn<bool>("echoes");   // the operation ends as line-echoes
    const int read = int(Operation::Read);
    const int write = int(Operation::Write);
    const int regRead = int(Operation::RegRead);
    const int erase = int(Operation::Erase);
    // The request's command byte is the block code of a block reply and the
    // register code of a register reply: an echo must pass for neither.
    QTest::newRow("block read, echoed at once") << read << 4 << 12 << Frames{} << Frames{} << true;
    QTest::newRow("block read, echoed a byte at a time") << read << 4 << 1 << Frames{} << Frames{} << true;
    // Sent back in pairs, the first piece is 06 00, which has the shape of a complete register
    // reply. It must be held until later bytes show that it is an echo.
    QTest::newRow("register read, echoed two bytes at a time") << regRead << 6 << 2 << Frames{} << Frames{} << true;
    QTest::newRow("page write, echoed") << write << 2 << 12 << Frames{} << Frames{} << true;
    QTest::newRow("erase, echoed") << erase << 5 << 12 << Frames{} << Frames{} << true;
    // A reply that only begins like the request is a reply.
    QTest::newRow("a register reply like the request's first bytes") << regRead << 6 << 0
        << Frames{{6, 0}, kSilence} << Frames{{6, 0}} << false;
}

// A line that sends back what it is sent (a loopback plug, a half-duplex
// adapter without a box) gives no reply: the operation ends at once.
void TestFramer::anEchoIsNoReply()
{
    QFETCH(int, op);
    QFETCH(int, command);
    QFETCH(int, chunk);
    QFETCH(Frames, after);
    QFETCH(Frames, delivered);
    QFETCH(bool, echoes);
    LinkFixture f;
    f.port.open(QStringLiteral("COM1"));
    Frames seen;
    f.link.setReplyHandler(Operation(op), [&](const std::uint8_t *data, int count) { seen.emplace_back(data, data + count); });
    f.link.setBadFrameHandler(Operation(op), [&] { seen.push_back(kGarbled); });
    // The first ten bytes are filled before sumRequest() runs, so that the sum belongs to this
    // very request.
    f.state.SendBuf = packOf({command, 0, 0x50, 0xA0, 0, 0, 2, 0, 0, 0});
    f.link.sumRequest();
    f.link.setAwaiting(Operation(op), true);
    f.link.sendRequest();
    // A copy, so the echo below stays what was sent even if ending the operation changes SendBuf.
    const TPack request = f.state.SendBuf;
    // A chunk of 0 means no echo and skips the loop, which could not advance otherwise. The min()
    // keeps the last piece within the request.
    for (int at = 0; chunk > 0 && at < int(request.size()); at += chunk)
        f.port.receive(Frame(request.begin() + at, request.begin() + std::min<int>(at + chunk, int(request.size()))));
    // The last row sends 06 00 and then a silence. Those bytes match the start of the request, but
    // as nothing more follows they are delivered as a reply.
    for (const Frame &piece : after) {
        if (piece.empty())
            f.port.silence();
        else
            f.port.receive(piece);
    }
    QCOMPARE(seen, delivered);
    // Tests for an empty list first, since back() on an empty container is undefined.
    QCOMPARE(!f.events.outcomes.empty() && f.events.outcomes.back().kind == OutcomeKind::LineEchoes, echoes);
    // An echo ends the operation and with it the wait. After a real reply the flag stays set,
    // because this handler does not clear it.
    QCOMPARE(f.state.AwaitingReply, !echoes);
}

// The two halves of the old block would make a valid one if put together, so a half left in the
// buffer could pass for a reply to the next request.
void TestFramer::pendingBytesOfAnOldExchangeAreForgotten()
{
    LinkFixture f;
    f.port.open(QStringLiteral("COM1"));
    Frames seen;
    f.link.setReplyHandler(Operation::Read, [&](const std::uint8_t *data, int count) { seen.emplace_back(data, data + count); });
    f.link.setAwaiting(Operation::Read, true);
    f.state.SendBuf[0] = 4;
    f.port.receive(part(summed(block()), 0, 6)); // cut short, then the watchdog ends the read
    f.link.clearOperationState();
    f.port.receive(part(summed(block()), 6, 12)); // arrives while nothing waits: dropped
    // Waiting starts again here, after the second half has gone by, so that half belongs to no
    // exchange.
    f.link.setAwaiting(Operation::Read, true);
    f.link.sendRequest(); // a new request
    f.port.receive(summed(block(0x04)));
    // Exactly one block is expected: the one received after the new request.
    QCOMPARE(seen, Frames{summed(block())});
}

// In this mode length and sum do not end a reply; the silence does.
void TestFramer::classicBurstsDeliverEverythingAtTheSilence()
{
    LinkFixture f;
    f.link.setClassicBursts(true);
    Frames seen;
    f.link.setReplyHandler(Operation::Read, [&](const std::uint8_t *data, int count) { seen.emplace_back(data, data + count); });
    f.link.setAwaiting(Operation::Read, true);
    // The block comes in 7 and 5 bytes and carries no valid sum. All twelve are there after the
    // second call, yet nothing may be delivered before the silence, which then hands them over as
    // one frame.
    f.port.receive(part(block(), 0, 7));
    f.port.receive(part(block(), 7, 12));
    QVERIFY(seen.empty());
    f.port.silence();
    QCOMPARE(seen, Frames{block()});
}

QTEST_GUILESS_MAIN(TestFramer)
#include "tst_framer.moc"
