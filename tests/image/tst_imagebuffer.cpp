// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Texts.h"
#include "image/ImageBuffer.h"
#include "programmer/Programmer.h"
#include "support/FakeLinkClock.h"
#include "support/FakeSerialPort.h"
#include "support/RecordingEvents.h"
#include "ui/presenter/WindowCommands.h"

#include <QTest>

#include <memory>

// Checks the two images an ImageBuffer holds, BinCode to work on and ShadowCode as its backup, and
// the checksum over BinCode. The copy test loads both with patterns that differ in every byte,
// calls one method and compares whole images, so a byte left uncopied fails. The clear test goes
// through a Programmer with a fake port and clock, because clearImage works on the programmer's
// own image and also reports to the windows.
class TestImageBuffer : public QObject {
    Q_OBJECT
private slots:
    void startsZeroFilled();
    void shadowCopies_data();
    void shadowCopies();
    void backupThenRestoreReturnsEveryByte();
    void clearFillsTheWholeImageAndRedraws();
    void checksumCoversWholeRows_data();
    void checksumCoversWholeRows();
};

namespace {
// Two different seeds below 256 never give the same byte at one address: i * 7 + seed differs
// modulo 256, and the XOR is the same for both.
Image pattern(int seed)
{
    Image image{};
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = std::uint8_t((i * 7 + seed) ^ (i >> 8));
    return image;
}
} // namespace

void TestImageBuffer::startsZeroFilled()
{
    auto buffer = std::make_unique<ImageBuffer>();
    QVERIFY(std::all_of(buffer->ShadowCode.begin(), buffer->ShadowCode.end(), [](auto b) { return b == 0; }));
    // Blanking must reach BinCode alone; the shadow keeps its zeros.
    buffer->fillBlank();
    QVERIFY(std::all_of(buffer->BinCode.begin(), buffer->BinCode.end(), [](auto b) { return b == 0xFF; }));
    QVERIFY(std::all_of(buffer->ShadowCode.begin(), buffer->ShadowCode.end(), [](auto b) { return b == 0; }));
}

using ShadowCopy = void (ImageBuffer::*)();

Q_DECLARE_METATYPE(ShadowCopy)

void TestImageBuffer::shadowCopies_data()
{
    QTest::addColumn<ShadowCopy>("copy");
    QTest::addColumn<bool>("backup");
    QTest::newRow("backs up") << ShadowCopy(&ImageBuffer::backUpToShadow) << true;
    QTest::newRow("restores") << ShadowCopy(&ImageBuffer::restoreFromShadow) << false;
}

// After either copy both images are equal; the backup flag tells which of the two contents must
// have survived.
void TestImageBuffer::shadowCopies()
{
    QFETCH(ShadowCopy, copy);
    QFETCH(bool, backup);
    auto buffer = std::make_unique<ImageBuffer>();
    const Image work = pattern(1);
    const Image shadow = pattern(2);
    buffer->BinCode = work;
    buffer->ShadowCode = shadow;
    ((*buffer).*copy)();
    QVERIFY(buffer->BinCode == (backup ? work : shadow));
    QVERIFY(buffer->ShadowCode == (backup ? work : shadow));
}

void TestImageBuffer::backupThenRestoreReturnsEveryByte()
{
    auto buffer = std::make_unique<ImageBuffer>();
    const Image before = pattern(5);
    buffer->BinCode = before;
    buffer->backUpToShadow();
    buffer->fillBlank();
    // The restored byte here is 5, so neither this edit nor the blank fill can pass for it.
    buffer->BinCode[0] = 0x12;
    buffer->restoreFromShadow();
    QVERIFY(buffer->BinCode == before);
}

void TestImageBuffer::clearFillsTheWholeImageAndRedraws()
{
    auto buffer = std::make_unique<ImageBuffer>();
    const Image shadow = pattern(3);
    buffer->BinCode = pattern(4);
    buffer->ShadowCode = shadow;
    FakeSerialPort port;
    FakeLinkClock clock;
    RecordingWindows windows;
    RecordingEvents events(windows);
    Programmer programmer(port, clock, events);
    programmer.image() = *buffer;
    clearImage(programmer, windows);
    const ImageBuffer &cleared = programmer.image();
    QVERIFY(std::all_of(cleared.BinCode.begin(), cleared.BinCode.end(), [](auto b) { return b == 0xFF; }));
    QVERIFY(cleared.ShadowCode == shadow);
    // The image is no longer the file's: the status bar names none.
    QCOMPARE(windows.log, (QStringList{"redraw", "status 3 " + Text(TextKey::SFileName), "hint "}));
}

void TestImageBuffer::checksumCoversWholeRows_data()
{
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<quint32>("sum");
    // Twelve bytes are rounded up to one row of 16, giving 4080 where 12 alone would give 3060.
    // The four extra bytes are read from the image past the chip's size.
    QTest::newRow("12 bytes count a row of 16") << 12 << quint32(16 * 0xFF);
    QTest::newRow("128") << 128 << quint32(0x7F80);
    // 65536 * 255 = 0xFF0000, so a 16-bit sum would not hold it.
    QTest::newRow("65536") << 65536 << quint32(65536u * 0xFF);
}

void TestImageBuffer::checksumCoversWholeRows()
{
    QFETCH(int, bufferSize);
    QFETCH(quint32, sum);
    auto buffer = std::make_unique<ImageBuffer>();
    buffer->fillBlank();
    QCOMPARE(imageChecksum(buffer->BinCode, bufferSize), sum);
}

QTEST_GUILESS_MAIN(TestImageBuffer)
#include "tst_imagebuffer.moc"
