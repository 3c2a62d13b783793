#include "image/ImageBuffer.h"
#include "programmer/Programmer.h"
#include "support/FakeLinkClock.h"
#include "support/FakeSerialPort.h"
#include "support/RecordingEvents.h"
#include "ui/WindowCommands.h"

#include <QTest>

#include <memory>

class TestImageBuffer : public QObject {
    Q_OBJECT
private slots:
    void startsZeroFilled();
    void copyCodeDirection_data();
    void copyCodeDirection();
    void backupThenRestoreReturnsEveryByte();
    void clearFillsTheWholeImageAndRedraws();
    void checksumCoversWholeRows_data();
    void checksumCoversWholeRows();
};

namespace {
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
    buffer->BinCodeInit();
    QVERIFY(std::all_of(buffer->BinCode.begin(), buffer->BinCode.end(), [](auto b) { return b == 0xFF; }));
    QVERIFY(std::all_of(buffer->ShadowCode.begin(), buffer->ShadowCode.end(), [](auto b) { return b == 0; }));
}

void TestImageBuffer::copyCodeDirection_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("backup");
    QTest::newRow("1 backs up") << 1 << true;
    QTest::newRow("0 restores") << 0 << false;
    QTest::newRow("2 restores") << 2 << false;
    QTest::newRow("255 restores") << 255 << false;
}

void TestImageBuffer::copyCodeDirection()
{
    QFETCH(int, direction);
    QFETCH(bool, backup);
    auto buffer = std::make_unique<ImageBuffer>();
    const Image work = pattern(1);
    const Image shadow = pattern(2);
    buffer->BinCode = work;
    buffer->ShadowCode = shadow;
    buffer->CopyCode(std::uint8_t(direction));
    QVERIFY(buffer->BinCode == (backup ? work : shadow));
    QVERIFY(buffer->ShadowCode == (backup ? work : shadow));
}

void TestImageBuffer::backupThenRestoreReturnsEveryByte()
{
    auto buffer = std::make_unique<ImageBuffer>();
    const Image before = pattern(5);
    buffer->BinCode = before;
    buffer->CopyCode(1);
    buffer->BinCodeInit();
    buffer->BinCode[0] = 0x12;
    buffer->CopyCode(0);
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
    QCOMPARE(windows.log, QStringList{"redraw"});
}

void TestImageBuffer::checksumCoversWholeRows_data()
{
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<quint32>("sum");
    QTest::newRow("12 bytes count a row of 16") << 12 << quint32(16 * 0xFF);
    QTest::newRow("128") << 128 << quint32(0x7F80);
    QTest::newRow("65536") << 65536 << quint32(65536u * 0xFF);
}

void TestImageBuffer::checksumCoversWholeRows()
{
    QFETCH(int, bufferSize);
    QFETCH(quint32, sum);
    auto buffer = std::make_unique<ImageBuffer>();
    buffer->BinCodeInit();
    QCOMPARE(imageChecksum(buffer->BinCode, bufferSize), sum);
}

QTEST_GUILESS_MAIN(TestImageBuffer)
#include "tst_imagebuffer.moc"
