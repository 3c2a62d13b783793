// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/PagePlan.h"
#include "chips/SizeCheck.h"
#include "image/ImageBuffer.h"

#include <QTest>

#include <memory>
#include <optional>

// Which pages a changed-only Program writes, which blocks read them back,
// and what a read image says about the chip size chosen.
class TestPagePlan : public QObject {
    Q_OBJECT
private slots:
    void changedPages_data();
    void changedPages();
    void blocksOfPages_data();
    void blocksOfPages();
    void sizeSuspicion_data();
    void sizeSuspicion();
};

using Pages = std::vector<std::int32_t>;
using Offsets = std::vector<int>;

namespace {
// Only the type and the buffer size are set; the size bounds both the pages and the blocks
// expected below.
ChipParams paramsOf(std::int32_t bufferSize)
{
    ChipParams chip;
    chip.ChipType = 2;
    chip.BufferSize = bufferSize;
    return chip;
}
} // namespace

void TestPagePlan::changedPages_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<Offsets>("changed"); // offsets where the chip differs from the wanted image
    QTest::addColumn<Pages>("pages");
    QTest::newRow("identical") << 65536 << Offsets{} << Pages{};
    // Pages are 128 bytes: 300 / 128 = 2, and in the next row 65535 / 128 = 511.
    QTest::newRow("one byte") << 65536 << Offsets{300} << Pages{2};
    QTest::newRow("first and last byte") << 65536 << Offsets{0, 65535} << Pages{0, 511};
    QTest::newRow("page edges") << 1024 << Offsets{127, 128, 1023} << Pages{0, 1, 7};
    QTest::newRow("beyond the chip ignored") << 256 << Offsets{256, 4000} << Pages{};
    QTest::newRow("12-byte chip, inside") << 12 << Offsets{11} << Pages{0};
    // Offsets 12 and 15 would fall in page 0, but the chip ends at offset 11, so the limit is the
    // byte size and not the page edge.
    QTest::newRow("12-byte chip, past its end") << 12 << Offsets{12, 15} << Pages{};
}

void TestPagePlan::changedPages()
{
    QFETCH(int, size);
    QFETCH(Offsets, changed);
    QFETCH(Pages, pages);
    auto wanted = std::make_unique<Image>();
    for (std::size_t i = 0; i < wanted->size(); ++i)
        (*wanted)[i] = std::uint8_t(i * 31);
    auto onChip = std::make_unique<Image>(*wanted);
    // Flipping one bit guarantees a difference whatever the pattern holds at that offset. An
    // offset listed twice would flip back to equal.
    for (int offset : changed)
        (*onChip)[std::size_t(offset)] ^= 0x01;
    // The leading :: is needed: inside the class the plain name finds the test slot, not the
    // function under test.
    QCOMPARE(::changedPages(*wanted, *onChip, paramsOf(size)), pages);
}

void TestPagePlan::blocksOfPages_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<Pages>("pages");
    QTest::addColumn<Pages>("blocks");
    Pages firstPage, lastPage;
    // A block is 8 bytes, so a full page takes 16 of them. Page 511 begins at block 511 * 16 =
    // 8176 and ends at 8191, the last block of 65536 bytes.
    for (int b = 0; b < 16; ++b) {
        firstPage.push_back(b);
        lastPage.push_back(8176 + b);
    }
    Pages both = firstPage;
    both.insert(both.end(), lastPage.begin(), lastPage.end());
    QTest::newRow("none") << 65536 << Pages{} << Pages{};
    QTest::newRow("first page") << 65536 << Pages{0} << firstPage;
    QTest::newRow("first and last page") << 65536 << Pages{0, 511} << both;
    // 12 bytes need two blocks, the second only half filled; the rest of page 0 lies past the
    // chip.
    QTest::newRow("12-byte chip") << 12 << Pages{0} << Pages{0, 1};
}

void TestPagePlan::blocksOfPages()
{
    QFETCH(int, size);
    QFETCH(Pages, pages);
    QFETCH(Pages, blocks);
    QCOMPARE(::blocksOfPages(pages, paramsOf(size)), blocks);
}

using Suspicion = std::optional<SizeSuspicion>;
Q_DECLARE_METATYPE(Suspicion)

void TestPagePlan::sizeSuspicion_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("blankCheck");
    QTest::addColumn<Suspicion>("expected");
    QByteArray random(65536, 0);
    quint32 x = 12345;
    for (char &c : random) {
        // The fixed seed gives the same bytes in each run. Taking bits 16 to 23 matters: the low
        // byte of this generator repeats every 256 steps, which would make the second half of the
        // image equal to the first.
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    const QByteArray half = random.left(32768);
    QByteArray nearlyMirrored = half + half;
    // Inverting the last byte leaves 32767 of 32768 pairs equal, and still the image must not
    // count as mirrored.
    nearlyMirrored[65535] = char(~nearlyMirrored[65535]);
    QTest::newRow("random") << random << false << Suspicion{};
    QTest::newRow("24C256 mirrored in a 24C512") << half + half << false << Suspicion{SizeSuspicion::SecondHalfRepeatsFirst};
    QTest::newRow("one byte breaks the mirror") << nearlyMirrored << false << Suspicion{};
    QTest::newRow("small chip mirror not judged") << random.left(64) + random.left(64) << false << Suspicion{};
    // The two halves are equal here and in the next row as well, so the verdict on uniform
    // contents must win over the one on mirroring.
    QTest::newRow("all zero") << QByteArray(4096, '\0') << false << Suspicion{SizeSuspicion::AllZero};
    QTest::newRow("all erased") << QByteArray(4096, '\xFF') << false << Suspicion{SizeSuspicion::AllErased};
    QTest::newRow("blank check sees erased") << QByteArray(4096, '\xFF') << true << Suspicion{};
    QTest::newRow("blank check sees zero") << QByteArray(4096, '\0') << true << Suspicion{};
    // The two 6-byte halves match, but a chip this small is not judged.
    QTest::newRow("12-byte chip") << QByteArray("\x01\x02\x03\x04\x05\x06\x01\x02\x03\x04\x05\x06") << false
                                  << Suspicion{};
}

void TestPagePlan::sizeSuspicion()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, blankCheck);
    QFETCH(Suspicion, expected);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.constData());
    QCOMPARE(suspectChipSize(bytes, int(data.size()), blankCheck), expected);
}

QTEST_GUILESS_MAIN(TestPagePlan)
#include "tst_pageplan.moc"
