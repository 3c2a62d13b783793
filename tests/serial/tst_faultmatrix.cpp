// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerOnPty.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTest>

#include <optional>

// Every kind of line fault against every operation it means something for,
// through the real serial adapter and the simulated box on a pseudo-terminal
// paced like the real line: each cell ends with the operation's own message,
// the error that the fault deserves, or no message where the operation just
// ends; it leaves the image as it was when it fails and the link idle, and
// the next operation succeeds.
class TestFaultMatrix : public QObject {
    Q_OBJECT
private slots:
    void faultAgainstOperation_data();
    void faultAgainstOperation();
    // The cells that wait on the link's own timing (its 10 s watchdog, the
    // settling after the open), run as a test of their own.
    void slowFaultAgainstOperation_data();
    void slowFaultAgainstOperation();
};

namespace {

enum class Column { Read, Verify, BlankCheck, Program, Erase, RegisterRead, RegisterWrite };

constexpr std::uint8_t kStatusInBox = 0x8C;
constexpr std::uint8_t kStatusToWrite = 0x5A;
constexpr int kChipSize = 128;
constexpr std::uint8_t kErrorCode = 13;

struct ColumnInfo {
    Column column;
    const char *name;
    const char *chip;
    int requests; // how many requests the operation sends
    void (*start)(Programmer &);
    TextKey success;
    TextKey errorCodeMessage; // what an error code from the box ends it with
    TextKey failedMessage;    // what a garbled reply or a refusal ends it with
    bool blockReplies;        // the replies carry a sum
};

const ColumnInfo kColumns[] = {
    {Column::Read, "Read", "A24C01", 16, [](Programmer &p) { p.startRead(); }, TextKey::SReadDone,
     TextKey::SErrCommandTimeout, TextKey::SErrProgrammerUnavailable, true},
    {Column::Verify, "Verify", "A24C01", 16, [](Programmer &p) { p.startVerify(); }, TextKey::SVerifyOk,
     TextKey::SErrCommandTimeout, TextKey::SErrProgrammerUnavailable, true},
    {Column::BlankCheck, "Blank check", "A24C01", 16, [](Programmer &p) { p.startBlankCheck(); },
     TextKey::SChipBlank, TextKey::SErrCommandTimeout, TextKey::SErrProgrammerUnavailable, true},
    {Column::Program, "Program", "A24C01", 18, [](Programmer &p) { p.startProgram(); }, TextKey::SWriteDone,
     TextKey::SErrCommandTimeout, TextKey::SErrProgrammerUnavailable, false},
    {Column::Erase, "Erase", "B93C46A", 1, [](Programmer &p) { p.startErase(); }, TextKey::SEraseOk,
     TextKey::SEraseFailed, TextKey::SEraseFailed, false},
    {Column::RegisterRead, "register read", "C25010", 1, [](Programmer &p) { p.startRegisterRead(); },
     TextKey::SRegReadOk, TextKey::SRegReadFailed, TextKey::SRegReadFailed, false},
    {Column::RegisterWrite, "register write", "C25010", 1,
     [](Programmer &p) { p.startRegisterWrite(kStatusToWrite); }, TextKey::SRegWriteOk, TextKey::SRegWriteFailed,
     TextKey::SRegWriteFailed, false},
};

// What a row expects of a cell.
enum class Outcome {
    Success,
    ErrorCodeMessage,
    BadFrameOnBlocks,
    Watchdog,
    Failed,          // the column's failure message
    SuccessOnBlocks, // success where the reply carries a sum, else the failure message
    NoMessage,       // the operation just ends, its dialog closed
};

// Which columns a row applies to.
using Columns = unsigned;
constexpr Columns col(Column c) { return 1u << unsigned(c); }
constexpr Columns kBlocks = col(Column::Read) | col(Column::Verify) | col(Column::BlankCheck);
constexpr Columns kAll = kBlocks | col(Column::Program) | col(Column::Erase) | col(Column::RegisterRead)
                         | col(Column::RegisterWrite);

struct Row {
    const char *name;
    BoxFault::Kind kind;
    Outcome outcome;
    Columns columns;
    bool atLastRequest;   // the fault comes with the operation's last reply
    bool holdTheMessage;  // the message box stays open until the stray byte is in
    bool bytesAfter;      // the fault sends bytes of its own after the reply
    const char *noise = "";       // the stray bytes of a noisy error code, in hexadecimal
    bool slow = false;            // the link's own 10 s watchdog instead of the short one
};

using K = BoxFault::Kind;
const Row kRows[] = {
    {"error code", K::ErrorCode, Outcome::ErrorCodeMessage, kAll, false, false, false},
    {"wrong checksum", K::WrongChecksum, Outcome::BadFrameOnBlocks, kAll, false, false, false},
    {"silence", K::Silence, Outcome::Watchdog, kAll, false, false, false},
    {"reply split by a pause", K::SplitReply, Outcome::Success, kAll, false, false, false},
    // The reply and a copy of it in one burst: whichever is the stray, the
    // box's answer is that reply.
    {"surplus in the same read", K::ExtraBytes, Outcome::Success, kAll, false, false, false},
    // In the middle of Program the late bytes come in front of the next
    // acknowledgement, or not, depending on how fast the program sends its
    // next request; at its last reply they come while it is idle.
    {"surplus in a later read", K::LateSurplus, Outcome::Success, kAll & ~col(Column::Program), false, false, true},
    {"surplus after the last reply", K::LateSurplus, Outcome::Success, col(Column::Program), true, false, true},
    {"doubled acknowledgement", K::DoubledReply, Outcome::Success, kAll & ~col(Column::Program), false, false, true},
    {"doubled last acknowledgement", K::DoubledReply, Outcome::Success, col(Column::Program), true, false, true},
    {"stray byte while idle", K::StrayByte, Outcome::Success, kAll, true, false, true},
    {"stray byte while a message box is open", K::StrayByte, Outcome::Success, kAll, true, true, true},
    {"reply one byte at a time", K::BytePerWrite, Outcome::Success, kAll, false, false, false},
    {"noise in front of a reply", K::NoiseInFront, Outcome::SuccessOnBlocks, kAll, false, false, false},
    {"box disappears", K::Unplug, Outcome::Watchdog, kAll, false, false, false},
    {"11 to a data pack", K::DataRefused, Outcome::Failed, col(Column::Program), false, false, false},
    {"11 to a block read", K::ReadRefused, Outcome::NoMessage, kBlocks, false, false, false},
    {"a success code in front of an error code", K::NoisyErrorCode, Outcome::Failed, kAll, false, false, false, "10"},
    {"noise in front of an error code", K::NoisyErrorCode, Outcome::Failed, kAll, false, false, false, "3c10"},
    {"lookalike bytes in front of a register reply", K::LookalikeNoise, Outcome::Failed, col(Column::RegisterRead),
     false, false, false},
    {"stray byte, then a block split by a pause", K::StrayThenSplit, Outcome::Success, kBlocks, false, false, false},
    {"reply at 9.9 s", K::LateReply, Outcome::Success, col(Column::RegisterWrite), false, false, false, "", true},
    {"port lost while settling after the open", K::UnplugAfterOpen, Outcome::Watchdog, col(Column::Read), false,
     false, false, "", true},
};

void fillPattern(SimulatedBox::Memory &memory, int salt)
{
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = std::uint8_t(i * 13 + (i >> 8) + salt);
}

// The box's chip and register and the image, so that every operation of
// the column succeeds when nothing goes wrong.
void prepare(ProgrammerOnPty &f, const ColumnInfo &c)
{
    f.select(c.chip);
    Image &image = f.programmer.image().BinCode;
    f.sim.line().withBox([&](SimulatedBox &box) {
        fillPattern(box.memory(), 0);
        if (c.column == Column::BlankCheck)
            box.memory().fill(0xFF);
        box.setStatusRegister(kStatusInBox);
        std::copy(box.memory().begin(), box.memory().end(), image.begin()); // what Verify compares
    });
    if (c.column == Column::Program) {
        SimulatedBox::Memory other{};
        fillPattern(other, 77);
        std::copy(other.begin(), other.end(), image.begin());
    }
}

// Whether the operation of the column did what it is for.
bool didItsWork(ProgrammerOnPty &f, const ColumnInfo &c)
{
    const SimulatedBox::Memory chip = f.chip();
    const Image &image = f.programmer.image().BinCode;
    switch (c.column) {
    case Column::Read:
    case Column::Program:
        return std::equal(chip.begin(), chip.begin() + kChipSize, image.begin());
    case Column::Erase:
        return std::all_of(chip.begin(), chip.begin() + kChipSize, [](std::uint8_t b) { return b == 0xFF; });
    case Column::RegisterRead:
        for (int bit = 0; bit < 8; ++bit) {
            if (f.windows.registerBoxes[std::size_t(bit)] != bool((kStatusInBox >> bit) & 1))
                return false;
        }
        return true;
    case Column::RegisterWrite:
        return f.sim.line().withBox([](SimulatedBox &b) { return b.statusRegister(); }) == kStatusToWrite;
    default:
        return true; // the message says it
    }
}

// The message the cell ends with; nothing when it ends without one.
std::optional<TextKey> expectedMessage(Outcome outcome, const ColumnInfo &c)
{
    switch (outcome) {
    case Outcome::ErrorCodeMessage: return c.errorCodeMessage;
    case Outcome::BadFrameOnBlocks: return c.blockReplies ? TextKey::SErrReplyFrameCrc : c.success;
    case Outcome::Watchdog: return TextKey::SErrNoProgrammer;
    case Outcome::Failed: return c.failedMessage;
    case Outcome::SuccessOnBlocks: return c.blockReplies ? c.success : c.failedMessage;
    case Outcome::NoMessage: return std::nullopt;
    case Outcome::Success: break;
    }
    return c.success;
}

BoxFault faultOf(const Row &r, int atRequest)
{
    BoxFault fault{r.kind, atRequest, kErrorCode};
    if (*r.noise) {
        const QByteArray noise = QByteArray::fromHex(r.noise);
        fault.noise.assign(noise.begin(), noise.end());
    }
    return fault;
}

// Opens COM1 as zazovod-cli does, with the settling waits after the open;
// whether the port was ready, or nothing when no answer came.
std::optional<bool> openWithSettling(ProgrammerOnPty &f, int timeoutMs)
{
    std::optional<bool> opened;
    f.programmer.choosePort(QStringLiteral("COM1"));
    f.programmer.openPortLater([&opened](bool ok) { opened = ok; });
    runUntil([&opened] { return opened.has_value(); }, timeoutMs);
    return opened;
}

} // namespace

namespace {
void addCells(bool slow)
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    for (std::size_t r = 0; r < std::size(kRows); ++r) {
        for (std::size_t c = 0; c < std::size(kColumns); ++c) {
            if (kRows[r].slow == slow && (kRows[r].columns & col(kColumns[c].column)))
                QTest::addRow("%s / %s", kRows[r].name, kColumns[c].name) << int(r) << int(c);
        }
    }
}

// The next operation, without a fault, succeeds.
void nextOperationSucceeds(ProgrammerOnPty &f, const ColumnInfo &c)
{
    prepare(f, c);
    QVERIFY(f.run(c.start));
    QCOMPARE(f.lastText(), Text(c.success));
    QVERIFY(didItsWork(f, c));
    QVERIFY(f.linkIdle());
}

void runCell(const Row &r, const ColumnInfo &c)
{
    ProgrammerOnPty f(r.kind == K::LateReply ? QtLinkClock::kWatchdogMs : QuickClock::kWatchdogMs);
    // The box paced like the real line, and the adapter taking it as one.
    const LineTiming paced{true, 5};
    if (r.kind == K::UnplugAfterOpen) {
        // The box goes away during the waits after the open, before any
        // request: the open fails at once with the message, not at the end
        // of the waits or by the watchdog, and leaves the port closed;
        // choosing COM1 again finds the box.
        BoxFault fault = faultOf(r, 1);
        fault.delayMs = 300;
        QVERIFY(f.start(paced, LineKind::SerialLine, fault));
        QElapsedTimer clock;
        clock.start();
        const std::optional<bool> opened = openWithSettling(f, 8000);
        QVERIFY(opened.has_value());
        QVERIFY(!*opened);
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.windows.messages.size(), std::size_t(1));
        QCOMPARE(f.lastText(), Text(*expectedMessage(r.outcome, c)));
        QVERIFY(!f.programmer.state().PortOpen);
        QVERIFY(f.linkIdle());
        QTRY_COMPARE(f.sim.replugs(), 1);
        QVERIFY(f.reopen());
        nextOperationSucceeds(f, c);
        return;
    }
    QVERIFY(f.up(paced, LineKind::SerialLine));
    prepare(f, c);
    const Image before = f.programmer.image().BinCode;
    const int atRequest = r.atLastRequest ? c.requests : std::min(2, c.requests);
    f.sim.line().setFault(faultOf(r, atRequest));
    if (r.holdTheMessage) {
        // Keep the box open (its modal loop running) until the stray byte
        // has come in and gone through the link.
        f.whileMessageOpen = [&f] {
            const int bytes = f.tap.bytes;
            QTRY_COMPARE(f.tap.bytes, bytes + 1);
        };
    }

    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.runToEnd(c.start, r.slow ? 15000 : 10000));
    const qint64 elapsed = clock.elapsed();
    f.whileMessageOpen = nullptr;
    const std::optional<TextKey> expected = expectedMessage(r.outcome, c);
    QCOMPARE(f.windows.messages.size(), std::size_t(expected ? 1 : 0));
    if (expected)
        QCOMPARE(f.lastText(), Text(*expected));
    const bool failed = expected != c.success;
    if (failed) {
        QVERIFY(f.programmer.image().BinCode == before);
        if (c.column == Column::RegisterRead && r.outcome != Outcome::Watchdog) {
            // The reply came and was not the register's: no box stays checked.
            for (bool checked : f.windows.registerBoxes)
                QVERIFY(!checked);
        }
    } else {
        QVERIFY(didItsWork(f, c));
    }
    QVERIFY(f.linkIdle());
    QVERIFY(!f.clock.watchdogArmed());

    if (r.kind == K::StrayByte && !r.holdTheMessage) {
        // The stray byte comes while nothing waits, and is dropped.
        const int bytes = f.tap.bytes;
        QTRY_COMPARE(f.tap.bytes, bytes + 1);
        QVERIFY(f.linkIdle());
    }
    if (r.bytesAfter) {
        // Whatever the fault sends after the reply is in before the next
        // operation begins, as it would be for a user.
        QTest::qWait(50);
        QVERIFY(f.linkIdle());
    }
    if (r.kind == K::LateReply)
        QVERIFY2(elapsed >= 9800, qPrintable(QString::number(elapsed)));
    if (r.kind == K::Unplug) {
        // The port error ends the operation at once, not at the watchdog,
        // and leaves the port closed; choosing COM1 again finds the box.
        QVERIFY2(elapsed < QuickClock::kWatchdogMs, qPrintable(QString::number(elapsed)));
        QVERIFY(!f.programmer.state().PortOpen);
        QVERIFY(!f.port.isOpen());
        QTRY_COMPARE(f.sim.replugs(), 1);
        QVERIFY(f.reopen());
    }

    nextOperationSucceeds(f, c);
}
} // namespace

void TestFaultMatrix::faultAgainstOperation_data()
{
    addCells(false);
}

void TestFaultMatrix::faultAgainstOperation()
{
    QFETCH(int, row);
    QFETCH(int, column);
    runCell(kRows[row], kColumns[column]);
}

void TestFaultMatrix::slowFaultAgainstOperation_data()
{
    addCells(true);
}

void TestFaultMatrix::slowFaultAgainstOperation()
{
    QFETCH(int, row);
    QFETCH(int, column);
    runCell(kRows[row], kColumns[column]);
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
