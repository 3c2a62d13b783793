// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerFixture.h"

#include "messages/OutcomeMessages.h"
#include "support/ProgrammerTestAccess.h"

#include <QTest>

// Every operation ends with exactly one outcome that says what happened on
// the line: its kind, the box's code, the bytes really read, the pages the
// box really acknowledged and the differences among the bytes compared. The
// window's message box is the outcome's own.
class TestOutcomes : public QObject {
    Q_OBJECT
private slots:
    void outcomeOfEachEnding_data();
    void outcomeOfEachEnding();
};

namespace {

// Names the operation in a table row; start() turns it into the call on the programmer.
enum class Start { Read, Verify, BlankCheck, Program, Erase, RegRead, RegWrite };

// How the test ends the operation besides the box's answers.
enum class Ending { Replies, Watchdog, LineLost, StopAfterStart, WatchdogWithoutPort };

// The rows fill this by position, and all fields after the kind are ints, so a change of their
// order would compile and quietly swap what is expected.
struct Expected {
    OutcomeKind kind;
    int code; // -1: none
    int bytesRead;
    int pagesAcknowledged;
    int differences;
    int registerValue; // -1: none
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point at an
// operation added to Start but not here.
void start(Programmer &p, Start s)
{
    switch (s) {
    case Start::Read: p.startRead(); break;
    case Start::Verify: p.startVerify(); break;
    case Start::BlankCheck: p.startBlankCheck(); break;
    case Start::Program: p.startProgram(); break;
    case Start::Erase: p.startErase(); break;
    case Start::RegRead: p.startRegisterRead(); break;
    case Start::RegWrite: p.startRegisterWrite(0); break;
    }
}

using Overrides = std::map<int, Frame>;
} // namespace

// These stand outside the unnamed namespace because the macro specialises a Qt template and has to
// be used at global scope. Overrides is an alias since the comma in std::map<int, Frame> would
// split the macro's argument in two.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Expected)
Q_DECLARE_METATYPE(Overrides)

void TestOutcomes::outcomeOfEachEnding_data()
{
    // Each row streams its values in the order of these columns, and the test fetches them by the
    // same names and types.
    QTest::addColumn<QString>("chip");
    QTest::addColumn<Start>("operation");
    QTest::addColumn<Overrides>("overrides"); // request index (from 0) -> answer; empty: silence
    QTest::addColumn<std::vector<int>>("chipChanges"); // offset, value pairs on the chip (the image stays FF)
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<Expected>("expected");
    QTest::addColumn<QString>("message"); // caption|text, or empty for none

    using K = OutcomeKind;
    // A named vector, since a bare {} cannot be streamed into a row.
    const std::vector<int> none;
    // Only the lowest bit of the low sum byte is flipped, so the code and the data are those of a
    // good block and nothing but the sum can refuse it.
    Frame badSum = blockReply(std::vector<std::uint8_t>(8, 0xFF).data());
    badSum[11] ^= 1;

    QTest::newRow("read done") << "A24C02" << Start::Read << Overrides{} << none << Ending::Replies
                               << Expected{K::Done, -1, 256, 0, 0, -1} << "信\u3000息|读芯片数据完成";
    // A block carries 8 bytes and requests count from 0, so an answer replaced at index 3 leaves
    // three good blocks: 3 * 8 = 24 bytes read. The rows below that fail at the same index expect
    // the same 24.
    QTest::newRow("read: error code at the fourth block")
        << "A24C02" << Start::Read << Overrides{{3, {13}}} << none << Ending::Replies
        << Expected{K::BoxError, 13, 24, 0, 0, -1} << "错误|发送命令超时";
    QTest::newRow("read: bad sum at the fourth block")
        << "A24C02" << Start::Read << Overrides{{3, badSum}} << none << Ending::Replies
        << Expected{K::BadFrame, -1, 24, 0, 0, -1} << "错误|返回的数据帧CRC错误";
    // The code is still reported in the outcome; only the message is absent. The same code during
    // programming does have a message, as a row further down shows.
    QTest::newRow("read: 11 instead of block data, no message")
        << "A24C02" << Start::Read << Overrides{{3, {11}}} << none << Ending::Replies
        << Expected{K::BoxError, 11, 24, 0, 0, -1} << "";
    QTest::newRow("read: no reply to the fourth block")
        << "A24C02" << Start::Read << Overrides{{3, {}}} << none << Ending::Watchdog
        << Expected{K::NoReply, -1, 24, 0, 0, -1} << "错误|没有连接编程器,通讯中断或设备超时";
    // The same silence and the same text as a missing reply, but a kind of its own, because the
    // port was marked closed before the start.
    QTest::newRow("read: no port open") << "A24C02" << Start::Read << Overrides{{0, {}}} << none
                                        << Ending::WatchdogWithoutPort << Expected{K::PortNotOpen, -1, 0, 0, 0, -1}
                                        << "错误|没有连接编程器,通讯中断或设备超时";
    QTest::newRow("read: the line lost at the fourth block")
        << "A24C02" << Start::Read << Overrides{{3, {}}} << none << Ending::LineLost
        << Expected{K::LineLost, -1, 24, 0, 0, -1} << "错误|没有连接编程器,通讯中断或设备超时";
    // The stop is asked for before the box has answered, yet the block already requested is still
    // taken in: 8 bytes, not 0.
    QTest::newRow("read stopped after the first block")
        << "A24C02" << Start::Read << Overrides{} << none << Ending::StopAfterStart
        << Expected{K::Interrupted, -1, 8, 0, 0, -1} << "信\u3000息|操作已取消";

    // The differing bytes are at offsets 0, 64 and 127, so the first and the last byte of the 128
    // are both compared.
    QTest::newRow("verify: three differ") << "A24C01" << Start::Verify << Overrides{} << std::vector<int>{0, 0, 64, 1, 127, 0}
                                          << Ending::Replies << Expected{K::Mismatch, -1, 128, 0, 3, -1}
                                          << "数据校验错误|共有错误字节 3 个";
    // Block 5 answered with block 4's reply again: both differ in the pass,
    // and block 5 reads otherwise when read again.
    std::vector<std::uint8_t> block4(8, 0xFF);
    // Matches the chip change at offset 32 = 4 * 8, the first byte of block 4, so that the
    // replayed reply is exactly what block 4 really holds.
    block4[0] = 0;
    QTest::newRow("verify: a stale reply, read again: the line")
        << "A24C01" << Start::Verify << Overrides{{5, blockReply(block4.data(), 0x94)}} << std::vector<int>{32, 0}
        << Ending::Replies << Expected{K::LineUnsteady, -1, 128, 0, 2, -1}
        << QStringLiteral("错误|") + Text(TextKey::SErrLineUnsteady);
    // Only the two differences in the blocks that came are counted.
    QTest::newRow("verify: fails on the line after two differences")
        << "A24C01" << Start::Verify << Overrides{{5, {14}}} << std::vector<int>{0, 0, 9, 0, 100, 0} << Ending::Replies
        << Expected{K::BoxError, 14, 40, 0, 2, -1} << "错误|通讯错误！";
    // The whole chip is read although a written byte turns up at offset 100: a difference does not
    // end the pass early.
    QTest::newRow("blank check: one byte written") << "A24C01" << Start::BlankCheck << Overrides{}
                                                   << std::vector<int>{100, 0x7F} << Ending::Replies
                                                   << Expected{K::NotBlank, -1, 128, 0, 1, -1} << "数据校验错误|芯片不为空";

    // 24C02: two pages of 16 data packs, then the closing page request.
    QTest::newRow("program done") << "A24C02" << Start::Program << Overrides{} << none << Ending::Replies
                                  << Expected{K::Done, -1, 0, 2, 0, -1} << "信\u3000息|写入数据完成";
    // Index 0 is the first page's request, 1 to 16 are its data packs, 17 is the second page's
    // request and 18 that page's first pack. The indexes in the rows below follow from this.
    QTest::newRow("program: a data pack answered 11")
        << "A24C02" << Start::Program << Overrides{{1, {11}}} << none << Ending::Replies
        << Expected{K::BoxError, 11, 0, 0, 0, -1} << "错误|编程器不可用或通讯错误";
    QTest::newRow("program: the second page's first pack refused")
        << "A24C02" << Start::Program << Overrides{{18, {15}}} << none << Ending::Replies
        << Expected{K::BoxError, 15, 0, 1, 0, -1} << "错误|IC写入失败";
    // All 16 packs have to be accepted before a page counts: refusing the last one leaves 0 pages,
    // while a refusal at index 18 leaves 1.
    QTest::newRow("program: the last pack of the first page refused")
        << "A24C02" << Start::Program << Overrides{{16, {15}}} << none << Ending::Replies
        << Expected{K::BoxError, 15, 0, 0, 0, -1} << "错误|IC写入失败";
    QTest::newRow("program stopped: the page under way is finished")
        << "A24C02" << Start::Program << Overrides{} << none << Ending::StopAfterStart
        << Expected{K::Interrupted, -1, 0, 1, 0, -1} << "信\u3000息|操作已取消\r已写入 1 页";

    // A finished erase keeps the box's code, 16, in its outcome, unlike a finished read or
    // program, which has none.
    QTest::newRow("erase done") << "B93C46A" << Start::Erase << Overrides{} << none << Ending::Replies
                                << Expected{K::Done, 16, 0, 0, 0, -1} << "信\u3000息|擦除成功";
    QTest::newRow("erase refused") << "B93C46A" << Start::Erase << Overrides{{0, {5}}} << none << Ending::Replies
                                   << Expected{K::BoxError, 5, 0, 0, 0, -1} << "错误|擦除失败";
    // The answer holds the code 6 first and the register's value, 0x8C, after it; both reach the
    // outcome.
    QTest::newRow("register read") << "C25010" << Start::RegRead << Overrides{{0, {6, 0x8C}}} << none
                                   << Ending::Replies << Expected{K::Done, 6, 0, 0, 0, 0x8C} << "信\u3000息|读寄存器成功";
    // Code 15 again, but with another text than in the program rows: the message depends on the
    // operation as well as on the code.
    QTest::newRow("register read refused") << "C25010" << Start::RegRead << Overrides{{0, {15}}} << none
                                           << Ending::Replies << Expected{K::BoxError, 15, 0, 0, 0, -1}
                                           << "错误|读寄存器失败";
    QTest::newRow("register write: no reply") << "C25010" << Start::RegWrite << Overrides{{0, {}}} << none
                                              << Ending::Watchdog << Expected{K::NoReply, -1, 0, 0, 0, -1}
                                              << "错误|没有连接编程器,通讯中断或设备超时";
}

// Runs one row: the box and the port are prepared, the operation is started and brought to its
// end, then the outcome, the message box and the idle state are compared.
void TestOutcomes::outcomeOfEachEnding()
{
    QFETCH(QString, chip);
    QFETCH(Start, operation);
    QFETCH(Overrides, overrides);
    QFETCH(std::vector<int>, chipChanges);
    QFETCH(Ending, ending);
    QFETCH(Expected, expected);
    QFETCH(QString, message);

    ProgrammerFixture f(qPrintable(chip));
    // Has to be set before the start, as it is what separates PortNotOpen from NoReply when the
    // watchdog fires.
    ProgrammerTestAccess::linkState(f.programmer).PortOpen = ending != Ending::WatchdogWithoutPort;
    f.box.overrides = overrides;
    // Takes the list two by two; an empty list leaves the chip as the fixture made it.
    for (std::size_t i = 0; i + 1 < chipChanges.size(); i += 2)
        f.box.chip[std::size_t(chipChanges[i])] = std::uint8_t(chipChanges[i + 1]);
    // A list rather than a single outcome, so that an operation that ends twice is caught.
    std::vector<OperationOutcome> heard;
    QStringList messagesWhenHeard;
    // Notes how many message boxes existed at the moment of the end, which the final count alone
    // could not tell.
    f.events.onEnded = [&](const OperationOutcome &o) {
        heard.push_back(o);
        messagesWhenHeard << QString::number(f.windows.messages.size());
    };

    start(f.programmer, operation);
    // Comes before run(), so the stop is already pending when the first answer is handled.
    if (ending == Ending::StopAfterStart)
        f.programmer.requestStop();
    f.run();
    // After run(), when the box has fallen silent and the operation is still waiting for its
    // reply; the same holds for losing the line below.
    if (ending == Ending::Watchdog || ending == Ending::WatchdogWithoutPort)
        f.clock.fire();
    if (ending == Ending::LineLost)
        f.port.lose();

    QCOMPARE(heard.size(), std::size_t(1));
    const OperationOutcome &o = heard.front();
    QCOMPARE(int(o.kind), int(expected.kind));
    // The code and the register value are optional; -1 stands for none, so that a real 0 stays
    // distinct from a missing value.
    QCOMPARE(o.code ? int(*o.code) : -1, expected.code);
    QCOMPARE(o.progress.bytesRead, expected.bytesRead);
    QCOMPARE(o.progress.pagesAcknowledged, expected.pagesAcknowledged);
    QCOMPARE(o.progress.differences, expected.differences);
    QCOMPARE(o.registerValue ? int(*o.registerValue) : -1, expected.registerValue);
    // The window shows at most the one message box of the outcome, by the
    // time the end is heard, and the box is the one the outcome makes.
    QCOMPARE(messagesWhenHeard, QStringList{QString::number(message.isEmpty() ? 0 : 1)});
    if (message.isEmpty()) {
        QVERIFY(f.windows.messages.empty());
        QVERIFY(!outcomeMessage(o));
    } else {
        QCOMPARE(f.windows.messages.size(), std::size_t(1));
        // Caption and text are joined in the same way as in the table's message column.
        QCOMPARE(f.windows.lastMessage().caption + u'|' + f.windows.lastMessage().text, message);
        // The window's own box for a cancel: the outcome's table has none
        // (the command line reports an interruption its own way).
        if (o.kind == OutcomeKind::Interrupted)
            QVERIFY(!outcomeMessage(o));
    }
    // Whatever the ending, failed or stopped ones included, nothing may be left under way.
    QVERIFY(f.idle());
}

QTEST_GUILESS_MAIN(TestOutcomes)
#include "tst_outcomes.moc"
