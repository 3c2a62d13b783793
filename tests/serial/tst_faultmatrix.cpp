#include "ProgrammerOnPty.h"

#include <QElapsedTimer>
#include <QTest>

// Every kind of line fault against every operation, through the real serial
// adapter and the simulated box on a pseudo-terminal paced like the real
// line: each cell ends with the operation's own message or the error that
// the fault deserves, leaves the image as it was when it fails and the link
// idle, and the next operation succeeds.
class TestFaultMatrix : public QObject {
    Q_OBJECT
private slots:
    void faultAgainstOperation_data();
    void faultAgainstOperation();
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
    bool blockReplies;        // the replies carry a sum
};

const ColumnInfo kColumns[] = {
    {Column::Read, "Read", "A24C01", 16, [](Programmer &p) { p.blockRead().startRead(); }, TextKey::SReadDone,
     TextKey::SErrCommandTimeout, true},
    {Column::Verify, "Verify", "A24C01", 16, [](Programmer &p) { p.blockRead().startVerify(); }, TextKey::SVerifyOk,
     TextKey::SErrCommandTimeout, true},
    {Column::BlankCheck, "Blank check", "A24C01", 16, [](Programmer &p) { p.blockRead().startBlankCheck(); },
     TextKey::SChipBlank, TextKey::SErrCommandTimeout, true},
    {Column::Program, "Program", "A24C01", 18, [](Programmer &p) { p.program().start(); }, TextKey::SWriteDone,
     TextKey::SErrCommandTimeout, false},
    {Column::Erase, "Erase", "B93C46A", 1, [](Programmer &p) { p.eraseRegister().startErase(); }, TextKey::SEraseOk,
     TextKey::SEraseFailed, false},
    {Column::RegisterRead, "register read", "C25010", 1, [](Programmer &p) { p.eraseRegister().startRegisterRead(); },
     TextKey::SRegReadOk, TextKey::SRegReadFailed, false},
    {Column::RegisterWrite, "register write", "C25010", 1,
     [](Programmer &p) { p.eraseRegister().startRegisterWrite(); }, TextKey::SRegWriteOk, TextKey::SRegWriteFailed,
     false},
};

// What a row expects of a cell.
enum class Outcome { Success, ErrorCodeMessage, BadFrameOnBlocks, Watchdog };

struct Row {
    const char *name;
    BoxFault::Kind kind;
    Outcome outcome;
    bool atLastRequest;   // the fault comes with the operation's last reply
    bool holdTheMessage;  // the message box stays open until the stray byte is in
};

using K = BoxFault::Kind;
const Row kRows[] = {
    {"error code", K::ErrorCode, Outcome::ErrorCodeMessage, false, false},
    {"wrong checksum", K::WrongChecksum, Outcome::BadFrameOnBlocks, false, false},
    {"silence", K::Silence, Outcome::Watchdog, false, false},
    {"reply split by a pause", K::SplitReply, Outcome::Success, false, false},
    {"surplus in the same read", K::ExtraBytes, Outcome::Success, false, false},
    {"surplus in a later read", K::LateSurplus, Outcome::Success, false, false},
    {"doubled acknowledgement", K::DoubledReply, Outcome::Success, false, false},
    {"stray byte while idle", K::StrayByte, Outcome::Success, true, false},
    {"stray byte while a message box is open", K::StrayByte, Outcome::Success, true, true},
    {"reply one byte at a time", K::BytePerWrite, Outcome::Success, false, false},
    {"noise in front of a reply", K::NoiseInFront, Outcome::Success, false, false},
    {"box disappears", K::Unplug, Outcome::Watchdog, false, false},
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
    for (int bit = 0; bit < 8; ++bit)
        f.windows.registerBoxes[std::size_t(bit)] = (kStatusToWrite >> bit) & 1;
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

TextKey expectedMessage(Outcome outcome, const ColumnInfo &c)
{
    switch (outcome) {
    case Outcome::ErrorCodeMessage: return c.errorCodeMessage;
    case Outcome::BadFrameOnBlocks: return c.blockReplies ? TextKey::SErrReplyFrameCrc : c.success;
    case Outcome::Watchdog: return TextKey::SErrNoProgrammer;
    case Outcome::Success: break;
    }
    return c.success;
}

} // namespace

void TestFaultMatrix::faultAgainstOperation_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    for (std::size_t r = 0; r < std::size(kRows); ++r) {
        for (std::size_t c = 0; c < std::size(kColumns); ++c)
            QTest::addRow("%s / %s", kRows[r].name, kColumns[c].name) << int(r) << int(c);
    }
}

void TestFaultMatrix::faultAgainstOperation()
{
    QFETCH(int, row);
    QFETCH(int, column);
    const Row &r = kRows[row];
    const ColumnInfo &c = kColumns[column];

    ProgrammerOnPty f;
    // The box paced like the real line, and the adapter taking it as one.
    QVERIFY(f.up(LineTiming{true, 5}, LineKind::SerialLine));
    prepare(f, c);
    const Image before = f.programmer.image().BinCode;
    const int atRequest = r.atLastRequest ? c.requests : std::min(2, c.requests);
    f.sim.line().setFault({r.kind, atRequest, kErrorCode});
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
    QVERIFY(f.run(c.start));
    const qint64 elapsed = clock.elapsed();
    f.whileMessageOpen = nullptr;
    const TextKey expected = expectedMessage(r.outcome, c);
    QCOMPARE(f.lastText(), Text(expected));
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    const bool failed = expected != c.success;
    if (failed)
        QVERIFY(f.programmer.image().BinCode == before);
    else
        QVERIFY(didItsWork(f, c));
    QVERIFY(f.linkIdle());
    QVERIFY(!f.clock.watchdogArmed());

    if (r.kind == K::StrayByte && !r.holdTheMessage) {
        // The stray byte comes while nothing waits, and is dropped.
        const int bytes = f.tap.bytes;
        QTRY_COMPARE(f.tap.bytes, bytes + 1);
        QVERIFY(f.linkIdle());
    }
    if (r.kind == K::Unplug) {
        // The port error ends the operation at once, not at the watchdog,
        // and leaves the port closed; choosing COM1 again finds the box.
        QVERIFY2(elapsed < QuickClock::kWatchdogMs, qPrintable(QString::number(elapsed)));
        QVERIFY(!f.programmer.state().PortOpen);
        QVERIFY(!f.port.isOpen());
        QTRY_COMPARE(f.sim.replugs(), 1);
        QVERIFY(f.reopen());
    }

    // The next operation, without a fault, succeeds.
    prepare(f, c);
    QVERIFY(f.run(c.start));
    QCOMPARE(f.lastText(), Text(c.success));
    QVERIFY(didItsWork(f, c));
    QVERIFY(f.linkIdle());
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
