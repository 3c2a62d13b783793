// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimulatedBox.h"
#include "support/Packs.h"
#include "support/TestSeed.h"

#include <QTest>

#include <algorithm>

#include <numeric>

// The simulated box answering request packs: address decoding per family,
// rejected requests, page writes, erase, the status register and faults.
class TestSimulatedBox : public QObject {
    Q_OBJECT
private slots:
    void blockReadDecodesAddress_data();
    void blockReadDecodesAddress();
    void pageWriteDecodesAddress_data();
    void pageWriteDecodesAddress();
    void rejectedRequests_data();
    void rejectedRequests();
    void pageIsWrittenOnItsLastPack();
    void unfinishedPageIsAbandoned();
    void eraseBlanksMicroWireChip();
    void statusRegisterKeepsWhatWasWritten();
    void faults_data();
    void faults();
    void wrongChecksumSpoilsOnlyTheSum();
    void refusals_data();
    void refusals();
    void randomFaultsAreHarmlessAndRepeatable_data();
    void randomFaultsAreHarmlessAndRepeatable();
};

using Reply = SimulatedBox::Reply;
using Indices = QList<int>;
// Needed for Reply values in the data tables, which QTest keeps as QVariant.
Q_DECLARE_METATYPE(Reply)

namespace {
// The chip families as they stand in byte 6 of a request.
constexpr int I2C = 2, MW = 3, SPI = 5;

// A request with the given bytes 0..9 and a correct sum.
Reply pack(std::initializer_list<int> bytes)
{
    return summedRequest(bytes);
}

Reply send(SimulatedBox &box, const Reply &request)
{
    // Calls the box directly, with no terminal between. Faults that belong to the line therefore
    // do not change the reply here; they show only in lastRequest().delivery.
    return box.handle(request.data(), static_cast<int>(request.size()));
}

// Consecutive memory indices, and two runs joined (a wrap).
Indices run(int from, int count = 8)
{
    Indices r;
    for (int i = 0; i < count; ++i)
        r << from + i;
    return r;
}

// A memory where every 8-byte stretch looks different.
void fillWithPattern(SimulatedBox &box)
{
    // The factors 7 and 31 are odd, so values differ within a 256-byte page and also between pages
    // at the same offset: index 0 holds 1, index 0x100 holds 32 and index 0x200 holds 63. An
    // address bit that is dropped or taken from the wrong byte thus reads other data.
    for (int i = 0; i < SimulatedBox::kMemorySize; ++i)
        box.memory()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + (i >> 8) * 31 + 1);
}

// Address columns shared by the read and the write tables.
void addAddressColumns()
{
    // b1 to b3 are request bytes 1 to 3, whose meaning depends on family and mode: address bytes,
    // upper address bits, an address width or a ninth-bit flag.
    QTest::addColumn<int>("b1");
    QTest::addColumn<int>("b2");
    QTest::addColumn<int>("b3");
    QTest::addColumn<int>("chipType");
    QTest::addColumn<int>("chipMode");
    // The eight memory indices the request must touch, in the order of the data bytes.
    QTest::addColumn<Indices>("indices");
}

void addAddressRows()
{
    QTest::newRow("24C01 mode 4, one address byte") << 0 << 0x78 << 0 << I2C << 4 << run(0x78);
    // Blocks are 8 bytes, so block 32 starts at 256. In this mode byte 3 holds the upper bits: 1 *
    // 256 + 0.
    QTest::newRow("24C16 block 32, upper bits in byte 3") << 0 << 0 << 1 << I2C << 0 << run(256);
    QTest::newRow("24C16 last block") << 0 << 0xF8 << 7 << I2C << 0 << run(2040);
    // Address 2 * 256 + 0x10 = 0x210. The 0x12 in byte 1 is there to be ignored.
    QTest::newRow("24C16 ignores byte 1") << 0x12 << 0x10 << 2 << I2C << 0 << run(0x210);
    // The start is 7 * 256 + 0xFC = 2044, so four bytes fit below 2048 and the other four continue
    // at 0.
    QTest::newRow("I2C one-byte mode wraps at 2 KiB") << 0 << 0xFC << 7 << I2C << 0 << run(2044, 4) + run(0, 4);
    QTest::newRow("24C512 last block") << 0xFF << 0xF8 << 0 << I2C << 2 << run(0xFFF8);
    QTest::newRow("24C512 ignores byte 3") << 0x12 << 0x34 << 5 << I2C << 2 << run(0x1234);
    // With two address bytes the limit is 65536: 0xFFFC to 0xFFFF, then 0 to 3.
    QTest::newRow("24C512 wraps at 64 KiB") << 0xFF << 0xFC << 0 << I2C << 2 << run(0xFFFC, 4) + run(0, 4);
    QTest::newRow("93C46 x8, byte address") << 0 << 40 << 7 << MW << 0 << run(40);
    // For MicroWire, byte 3 is the address width in bits. Mode 2 counts 16-bit words, so word 20
    // is byte 40.
    QTest::newRow("93C46 x16, word 20 is byte 40") << 0 << 20 << 6 << MW << 2 << run(40);
    // Word 0x3FC is 1020, within 10 bits, and doubled it is byte 2040.
    QTest::newRow("93C86 x16, last block") << 0x03 << 0xFC << 10 << MW << 2 << run(2040);
    // Seven address bits reach 0 to 127, so 128 comes out as 0.
    QTest::newRow("93C06 x8, W 128 wraps at 7 bits") << 0 << 0x80 << 7 << MW << 0 << run(0);
    // Six bits address 64 words, or 128 bytes. Words 62 and 63 are bytes 124 to 127, and the next
    // word is word 0.
    QTest::newRow("93C06 x16, word 62 wraps at 6 bits") << 0 << 62 << 6 << MW << 2 << run(124, 4) + run(0, 4);
    QTest::newRow("25040 block 31, flag clear") << 0 << 0xF8 << 0 << SPI << 0 << run(248);
    QTest::newRow("25040 block 32, flag set") << 1 << 0x00 << 1 << SPI << 0 << run(256);
    // Only byte 2 and the flag in byte 3 count: 1 * 256 + 0. The 2 in byte 1 has no effect.
    QTest::newRow("25040 address 512 wraps to 256") << 2 << 0x00 << 1 << SPI << 0 << run(256);
    // The reverse case: byte 1 is 1 but the flag is clear, so the address stays at 8.
    QTest::newRow("25040 flag is the ninth bit, not byte 1") << 1 << 0x08 << 0 << SPI << 0 << run(8);
    // With two address bytes the flag is ignored, and 0x7F, 0xF8 is 0x7FF8.
    QTest::newRow("25256 two address bytes") << 0x7F << 0xF8 << 1 << SPI << 2 << run(0x7FF8);
}

// b5 is the number of data packs in a page write; block reads pass 0. Byte 4 stays 0.
Reply addressed(int command, int b1, int b2, int b3, int b5, int chipType, int chipMode)
{
    return pack({command, b1, b2, b3, 0, b5, chipType, chipMode, 0, 0});
}
} // namespace

void TestSimulatedBox::blockReadDecodesAddress_data()
{
    addAddressColumns();
    addAddressRows();
}

void TestSimulatedBox::blockReadDecodesAddress()
{
    QFETCH(int, b1);
    QFETCH(int, b2);
    QFETCH(int, b3);
    QFETCH(int, chipType);
    QFETCH(int, chipMode);
    QFETCH(Indices, indices);
    SimulatedBox box;
    fillWithPattern(box);
    const Reply reply = send(box, addressed(SimulatedBox::BlockRead, b1, b2, b3, 0, chipType, chipMode));
    // The expected reply is put together by hand from the memory at the listed indices. In the row
    // reading from index 8 the data are 57, 64 up to 106, adding up to 652; with the leading 4 the
    // sum is 656, sent as 02 90.
    Reply expected{4};
    for (int i : indices)
        expected.push_back(box.memory()[static_cast<std::size_t>(i)]);
    expected.push_back(0);
    const int sum = std::accumulate(expected.begin(), expected.end(), 0);
    expected.push_back(static_cast<std::uint8_t>(sum >> 8));
    expected.push_back(static_cast<std::uint8_t>(sum));
    QCOMPARE(reply, expected);
}

void TestSimulatedBox::pageWriteDecodesAddress_data()
{
    addAddressColumns();
    // The same rows as for reading, so that a read and a write with equal address bytes must reach
    // the same memory.
    addAddressRows();
}

void TestSimulatedBox::pageWriteDecodesAddress()
{
    QFETCH(int, b1);
    QFETCH(int, b2);
    QFETCH(int, b3);
    QFETCH(int, chipType);
    QFETCH(int, chipMode);
    QFETCH(Indices, indices);
    SimulatedBox box;
    // One pack makes up the page, so the single data pack after this is also the last and triggers
    // the write.
    QCOMPARE(send(box, addressed(SimulatedBox::PageWrite, b1, b2, b3, 1, chipType, chipMode)), Reply{11});
    QCOMPARE(send(box, pack({3, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0})), Reply{16});
    SimulatedBox::Memory expected;
    // A new box is blank, all 0xFF, and the whole memory is compared: a stray write at any other
    // index fails as well.
    expected.fill(0xFF);
    // Byte k of the pack belongs at indices[k]. In the 2 KiB wrap row 0xA3 lands at 2047 and 0xA4
    // at 0.
    for (int k = 0; k < 8; ++k)
        expected[static_cast<std::size_t>(indices[k])] = static_cast<std::uint8_t>(0xA0 + k);
    QVERIFY(box.memory() == expected);
}

void TestSimulatedBox::rejectedRequests_data()
{
    QTest::addColumn<Reply>("request");
    QTest::addColumn<Reply>("reply");
    // Takes the request by value, so the valid one in `read` stays unchanged for the next row.
    auto withSum = [](Reply p, int high, int low) {
        p[10] = static_cast<std::uint8_t>(high);
        p[11] = static_cast<std::uint8_t>(low);
        return p;
    };
    const Reply read = addressed(4, 0, 8, 0, 0, I2C, 0);
    // For this read the sum is 4 + 8 + 2 = 14, so bytes 10 and 11 are 0 and 14. Swapped they would
    // mean 3584.
    const int sum = read[10] * 256 + read[11];
    QTest::newRow("sum off by one") << withSum(read, sum >> 8, (sum + 1) & 0xFF) << Reply{12};
    QTest::newRow("sum bytes swapped") << withSum(read, read[11], read[10]) << Reply{12};
    // Ten bytes of 0xFF add up to 2550, or 0x09F6, and the request carries 0x09F5. Its command is
    // unknown too, so the reply 12 instead of 10 shows that the sum is checked first.
    QTest::newRow("sum of an all-0xFF request, bad") << withSum(Reply(12, 0xFF), 0x09, 0xF5) << Reply{12};
    QTest::newRow("unknown command") << pack({9, 0, 0, 0, 0, 0, I2C, 0}) << Reply{10};
    QTest::newRow("unknown family") << addressed(4, 0, 0, 0, 0, 4, 0) << Reply{10};
    QTest::newRow("MicroWire width 0") << addressed(4, 0, 0, 0, 0, MW, 0) << Reply{10};
    // Sixteen address bits of 16-bit words would span 131072 bytes, twice the 64 KiB memory.
    QTest::newRow("MicroWire x16 width 16") << addressed(4, 0, 0, 16, 0, MW, 2) << Reply{10};
    QTest::newRow("page of no packs") << addressed(2, 0, 0, 0, 0, I2C, 0) << Reply{10};
    // A page holds 1 to 16 packs; this row and the one before it lie just outside both ends.
    QTest::newRow("page of 17 packs") << addressed(2, 0, 0, 0, 17, I2C, 0) << Reply{10};
    QTest::newRow("data without a page") << pack({3, 1, 2, 3, 4, 5, 6, 7, 8}) << Reply{10};
    QTest::newRow("erase of an I2C chip") << pack({5, 0, 0, 0, 0, 0, I2C, 0}) << Reply{10};
    QTest::newRow("register read on MicroWire") << pack({6, 0, 0, 0, 0, 0, MW, 2}) << Reply{10};
    QTest::newRow("register write on I2C") << pack({7, 0x8C, 0, 0, 0, 0, I2C, 0}) << Reply{10};
    // Eleven bytes, with the low byte of the sum cut off. The length is judged before the sum, so
    // the reply is 10 and not 12.
    QTest::newRow("short request") << Reply(read.begin(), read.end() - 1) << Reply{10};
}

void TestSimulatedBox::rejectedRequests()
{
    QFETCH(Reply, request);
    QFETCH(Reply, reply);
    SimulatedBox box;
    // The pattern and the register value 0x42 make changes visible: on a blank box a wrongly
    // performed erase would leave no trace.
    fillWithPattern(box);
    box.setStatusRegister(0x42);
    const SimulatedBox::Memory before = box.memory();
    QCOMPARE(send(box, request), reply);
    QVERIFY(box.memory() == before);
    QCOMPARE(box.statusRegister(), std::uint8_t(0x42));
}

void TestSimulatedBox::pageIsWrittenOnItsLastPack()
{
    // A full 16-pack page of the 64 KiB chip at its last page.
    SimulatedBox box;
    // Sixteen packs of 8 bytes are 128 bytes, so the page runs from 0xFF80 to 0xFFFF, the end of
    // the memory.
    QCOMPARE(send(box, addressed(2, 0xFF, 0x80, 0, 16, I2C, 2)), Reply{11});
    for (int p = 0; p < 16; ++p) {
        // Checked before each pack, the last included: the box has to collect the data and leave
        // the memory blank until the page is complete.
        QVERIFY(std::all_of(box.memory().begin(), box.memory().end(), [](std::uint8_t b) { return b == 0xFF; }));
        // The values run from 0 to 127, so none can be mistaken for the blank 0xFF.
        Reply data = pack({3, p * 8, p * 8 + 1, p * 8 + 2, p * 8 + 3, p * 8 + 4, p * 8 + 5, p * 8 + 6, p * 8 + 7});
        QCOMPARE(send(box, data), Reply{16});
    }
    QVERIFY(box.lastRequest().wrotePage);
    // The 128 bytes count as one change, not one for each pack or byte.
    QCOMPARE(box.memoryChanges(), 1);
    // Reads the page back block by block, from 0xFF80 for b = 0 to 0xFFF8 for b = 15.
    for (int b = 0; b < 16; ++b) {
        const Reply reply = send(box, addressed(4, 0xFF, 0x80 + 8 * b, 0, 0, I2C, 2));
        QCOMPARE(reply.size(), std::size_t(12));
        for (int k = 0; k < 8; ++k)
            QCOMPARE(reply[std::size_t(1 + k)], std::uint8_t(8 * b + k));
    }
    // The byte just below the page must still be blank.
    QCOMPARE(box.memory()[0xFF7F], std::uint8_t(0xFF));
    // The closing page request past the end is acknowledged and writes nothing.
    QCOMPARE(send(box, addressed(2, 0, 0, 0, 16, I2C, 2)), Reply{11});
    QCOMPARE(box.memoryChanges(), 1);
}

void TestSimulatedBox::unfinishedPageIsAbandoned()
{
    SimulatedBox box;
    // Announces two packs but only one follows, so the page stays incomplete.
    QCOMPARE(send(box, addressed(2, 0, 0, 6, 2, MW, 2)), Reply{11});
    QCOMPARE(send(box, pack({3, 1, 2, 3, 4, 5, 6, 7, 8})), Reply{16});
    // The block read closes the open page. Its first data byte is still 0xFF, so the first pack
    // did not reach the memory.
    QCOMPARE(send(box, addressed(4, 0, 0, 6, 0, MW, 2))[1], std::uint8_t(0xFF));
    // With the page gone, the pack that would have completed it is refused like data without a
    // page.
    QCOMPARE(send(box, pack({3, 1, 2, 3, 4, 5, 6, 7, 8})), Reply{10});
    QCOMPARE(box.memoryChanges(), 0);
}

void TestSimulatedBox::eraseBlanksMicroWireChip()
{
    SimulatedBox box;
    // Filled first, since a blank chip would pass the check below without any erase.
    fillWithPattern(box);
    QCOMPARE(send(box, pack({5, 0, 0, 0, 0, 0, MW, 0})), Reply{16});
    QVERIFY(box.lastRequest().erased);
    QVERIFY(std::all_of(box.memory().begin(), box.memory().end(), [](std::uint8_t b) { return b == 0xFF; }));
}

void TestSimulatedBox::statusRegisterKeepsWhatWasWritten()
{
    SimulatedBox box;
    // A new box holds 0 in the register. The reply is 6 and the value, with no sum after them.
    QCOMPARE(send(box, pack({6, 0, 0, 0, 0, 0, SPI, 0})), (Reply{6, 0}));
    QCOMPARE(send(box, pack({7, 0x8C, 0, 0, 0, 0, SPI, 2})), Reply{16});
    // The 0x55 in byte 1 of a read must be ignored: the reply carries the stored 0x8C.
    QCOMPARE(send(box, pack({6, 0x55, 0, 0, 0, 0, SPI, 2})), (Reply{6, 0x8C}));
    // Written in mode 0 after a write in mode 2: both modes use the same register.
    QCOMPARE(send(box, pack({7, 0x00, 0, 0, 0, 0, SPI, 0})), Reply{16});
    QCOMPARE(box.statusRegister(), std::uint8_t(0));
}

void TestSimulatedBox::faults_data()
{
    // Three register writes storing 1, 2, 3; the fault is armed for the
    // second. `stored` is the register after the second request.
    QTest::addColumn<int>("kind");
    QTest::addColumn<Reply>("secondReply");
    QTest::addColumn<int>("stored");
    // The fault that the box leaves to the line to act out, or None where it dealt with the fault
    // itself or the fault did not apply.
    QTest::addColumn<int>("delivery");
    using K = BoxFault::Kind;
    QTest::newRow("error code, not carried out") << int(K::ErrorCode) << Reply{15} << 1 << int(K::None);
    QTest::newRow("silence, not carried out") << int(K::Silence) << Reply{} << 1 << int(K::None);
    // The request is carried out and answered as usual, since a one-byte status reply has no sum
    // to spoil.
    QTest::newRow("wrong sum, no sum on a status byte") << int(K::WrongChecksum) << Reply{16} << 2 << int(K::None);
    QTest::newRow("split reply is the line's") << int(K::SplitReply) << Reply{16} << 2 << int(K::SplitReply);
    QTest::newRow("extra bytes are the line's") << int(K::ExtraBytes) << Reply{16} << 2 << int(K::ExtraBytes);
    QTest::newRow("late surplus is the line's") << int(K::LateSurplus) << Reply{16} << 2 << int(K::LateSurplus);
    QTest::newRow("a doubled reply is the line's") << int(K::DoubledReply) << Reply{16} << 2 << int(K::DoubledReply);
    QTest::newRow("byte by byte is the line's") << int(K::BytePerWrite) << Reply{16} << 2 << int(K::BytePerWrite);
    QTest::newRow("noise is the line's") << int(K::NoiseInFront) << Reply{16} << 2 << int(K::NoiseInFront);
    QTest::newRow("a stray byte is the line's") << int(K::StrayByte) << Reply{16} << 2 << int(K::StrayByte);
    QTest::newRow("unplugged, not carried out") << int(K::Unplug) << Reply{} << 1 << int(K::Unplug);
    // Two noise bytes come before the error code 15 that faults() arms; the register keeps 1.
    QTest::newRow("noisy error code, not carried out") << int(K::NoisyErrorCode) << Reply{0x3C, 0x10, 15} << 1
                                                       << int(K::None);
    QTest::newRow("a data refusal leaves other requests") << int(K::DataRefused) << Reply{16} << 2 << int(K::None);
    QTest::newRow("a read refusal leaves other requests") << int(K::ReadRefused) << Reply{16} << 2 << int(K::None);
    QTest::newRow("lookalike noise is the line's") << int(K::LookalikeNoise) << Reply{16} << 2 << int(K::LookalikeNoise);
    QTest::newRow("a stray byte and a split reply are the line's")
        << int(K::StrayThenSplit) << Reply{16} << 2 << int(K::StrayThenSplit);
    QTest::newRow("a late reply is the line's") << int(K::LateReply) << Reply{16} << 2 << int(K::LateReply);
    // The register write is carried out and nothing is handed to the line: delivery stays None for
    // this request.
    QTest::newRow("unplugging after the open is the line's alone") << int(K::UnplugAfterOpen) << Reply{16} << 2
                                                                   << int(K::None);
}

void TestSimulatedBox::refusals_data()
{
    // A page of one pack at 0x40 and a block read of it; the fault is armed
    // for the request `at`, which the box answers 11 without carrying it out.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("at");
    using K = BoxFault::Kind;
    // The data pack is the second of the three requests that refusals() sends, and the block read
    // the third.
    QTest::newRow("data pack answered 11") << int(K::DataRefused) << 2;
    QTest::newRow("block read answered 11") << int(K::ReadRefused) << 3;
}

void TestSimulatedBox::refusals()
{
    QFETCH(int, kind);
    QFETCH(int, at);
    SimulatedBox box;
    // The code is given as 0, yet the refused request must be answered 11: these kinds bring their
    // own answer.
    box.setFault({BoxFault::Kind(kind), at, 0});
    const Reply requests[] = {pack({2, 0, 0x40, 0, 0, 1, I2C, 2}), pack({3, 1, 2, 3, 4, 5, 6, 7, 8}),
                              pack({4, 0, 0x40, 0, 0, 0, I2C, 2})};
    const SimulatedBox::Memory before = box.memory();
    // Counts from 1, as the fault's request number does. The usual first bytes are 11 for the
    // opened page, 16 for the written pack and 4 for the block read.
    for (int i = 1; i <= 3; ++i) {
        const Reply reply = send(box, requests[i - 1]);
        if (i == at)
            QCOMPARE(reply, Reply{11});
        else
            QCOMPARE(reply.front(), std::uint8_t(i == 1 ? 11 : i == 2 ? 16 : 4));
    }
    // Refusing the page's only pack leaves nothing to write, whereas refusing the later read
    // cannot undo the write.
    const bool written = kind != int(BoxFault::Kind::DataRefused);
    QCOMPARE(box.memory()[0x40] == 1, written);
    QCOMPARE(box.memory() == before, !written);
}

void TestSimulatedBox::randomFaultsAreHarmlessAndRepeatable_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("blockReads"); // block reads instead of register writes
    QTest::newRow("none") << 0 << false;
    QTest::newRow("a few") << 10 << false;
    QTest::newRow("every request") << 100 << false;
    QTest::newRow("a few block reads") << 10 << true;
    QTest::newRow("every block read") << 100 << true;
}

void TestSimulatedBox::randomFaultsAreHarmlessAndRepeatable()
{
    // Register writes of 0..199, or block reads of 200 addresses: each is
    // carried out and answered as usual whatever fault it gets, and gets
    // only faults that fit its reply; the same seed gives the same faults.
    QFETCH(int, percent);
    QFETCH(bool, blockReads);
    const TestSeed seed(42);
    std::vector<int> runs[2];
    for (std::vector<int> &deliveries : runs) {
        SimulatedBox box;
        fillWithPattern(box);
        // Copied before the random faults are switched on, so it answers each request without
        // faults and supplies the expected replies and register values.
        SimulatedBox reference = box;
        box.setRandomFaults(percent, seed.value());
        for (int i = 0; i < 200; ++i) {
            // Block i lies at address i * 8, split into two bytes: i = 33 gives 264, sent as 1 and
            // 8.
            const Reply request = blockReads ? pack({4, i >> 5, (i * 8) & 0xFF, 0, 0, 0, I2C, 2})
                                             : pack({7, i, 0, 0, 0, 0, SPI, 0});
            QCOMPARE(send(box, request), send(reference, request));
            QCOMPARE(box.statusRegister(), reference.statusRegister());
            const BoxFault::Kind delivery = box.lastRequest().delivery;
            const auto drawn = std::find_if(kHarmlessFaults.begin(), kHarmlessFaults.end(),
                                            [delivery](const HarmlessFault &h) { return h.kind == delivery; });
            // Apart from None, the fault must be one of the listed harmless ones. This also has to
            // pass before the next check reads through `drawn`.
            QVERIFY(delivery == BoxFault::Kind::None || drawn != kHarmlessFaults.end());
            if (delivery != BoxFault::Kind::None)
                QVERIFY(blockReads || !drawn->blockRepliesOnly);
            deliveries.push_back(int(delivery));
        }
        // Relies on BoxFault::Kind::None having the value 0.
        const int faulty = int(std::count_if(deliveries.begin(), deliveries.end(), [](int d) { return d != 0; }));
        QCOMPARE(box.randomFaults(), faulty);
        // The bounds are loose because the draws are random: 10 % of 200 requests would be 20, and
        // 10 to 25 are accepted. At 0 % the lower bound is 0 and the upper one 5.
        QVERIFY2(faulty >= percent && faulty <= 2 * percent + 5, qPrintable(QString::number(faulty)));
    }
    // Both runs used the same seed and requests, so the faults must agree in kind and in order.
    QCOMPARE(runs[0], runs[1]);
    if (percent == 100) {
        // Every kind that fits comes up.
        for (const HarmlessFault &h : kHarmlessFaults) {
            // Kinds meant for block replies must turn up among block reads and be absent among
            // register writes; the others must turn up in both.
            const bool fits = blockReads || !h.blockRepliesOnly;
            QCOMPARE(std::count(runs[0].begin(), runs[0].end(), int(h.kind)) > 0, fits);
        }
    }
}

void TestSimulatedBox::faults()
{
    QFETCH(int, kind);
    QFETCH(Reply, secondReply);
    QFETCH(int, stored);
    QFETCH(int, delivery);
    SimulatedBox box;
    send(box, pack({6, 0, 0, 0, 0, 0, SPI, 0})); // before the fault is armed: not counted
    // Armed for the second request from now on, with 15 as the error code for the kinds that send
    // one.
    box.setFault({BoxFault::Kind(kind), 2, 15});
    QCOMPARE(send(box, pack({7, 1, 0, 0, 0, 0, SPI, 0})), Reply{16});
    QCOMPARE(int(box.lastRequest().delivery), int(BoxFault::Kind::None));
    QCOMPARE(send(box, pack({7, 2, 0, 0, 0, 0, SPI, 0})), secondReply);
    // 1 means that the second write was not carried out, 2 that it was, whatever happened to its
    // reply.
    QCOMPARE(int(box.statusRegister()), stored);
    QCOMPARE(int(box.lastRequest().delivery), delivery);
    // Once only.
    QCOMPARE(send(box, pack({7, 3, 0, 0, 0, 0, SPI, 0})), Reply{16});
    QCOMPARE(int(box.lastRequest().delivery), int(BoxFault::Kind::None));
    // The third write is stored in each row, so even an unplugging or a silence does not stop the
    // box itself from taking requests.
    QCOMPARE(box.statusRegister(), std::uint8_t(3));
}

void TestSimulatedBox::wrongChecksumSpoilsOnlyTheSum()
{
    SimulatedBox box;
    fillWithPattern(box);
    const Reply request = addressed(4, 0, 16, 0, 0, I2C, 0);
    const Reply good = send(box, request);
    // Request 1 is the next one: the read that produced `good` came before arming and does not
    // count.
    box.setFault({BoxFault::Kind::WrongChecksum, 1, 0});
    const Reply bad = send(box, request);
    QCOMPARE(bad.size(), std::size_t(12));
    // The first ten bytes, with the data among them, must match the good reply, so the fault can
    // be noticed only through the sum.
    QCOMPARE(Reply(bad.begin(), bad.begin() + 10), Reply(good.begin(), good.begin() + 10));
    // Works the sum out again from the reply's own bytes and expects the one sent to differ.
    QVERIFY(bad[10] * 256 + bad[11] != packSum(bad.data()));
    QCOMPARE(send(box, request), good);
}

// No window system is needed. The generated moc code is included here because the test class has
// no header.
QTEST_GUILESS_MAIN(TestSimulatedBox)
#include "tst_simulatedbox.moc"
