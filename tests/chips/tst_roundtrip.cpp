// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerFixture.h"

#include "chips/RegisterBits.h"

#include "sim/SimulatedBox.h"

#include <QTest>

// The engines against the simulated box: what Program writes, Read gives
// back and Verify accepts, for a chip of every family and organisation.
class TestRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void programVerifyRead_data();
    void programVerifyRead();
    void microWireEraseThenBlankCheck();
    void registerWriteThenRead();
    void boxErrorMidReadLeavesImage();
};

namespace {
// The responder is installed in the constructor body, after sim is built, and captures this: every
// request frame goes into this object's own box. A copied fixture would still answer from the
// first one's box.
struct BoxFixture : ProgrammerFixture {
    SimulatedBox sim;
    explicit BoxFixture(const char *item) : ProgrammerFixture(item)
    {
        respond = [this](const Frame &request) {
            return sim.handle(request.data(), int(request.size()));
        };
    }
};

// Every 8-byte block different, so that a wrong address shows.
std::uint8_t patternByte(int i)
{
    // The product changes from byte to byte but repeats after 256, so the shifted terms tell the
    // repeats apart: 0 gives 0x5A, 256 gives 0x7A and 2048 gives 0x5B.
    return std::uint8_t((i * 7) ^ (i >> 3) ^ (i >> 11) ^ 0x5A);
}
} // namespace

void TestRoundTrip::programVerifyRead_data()
{
    QTest::addColumn<QString>("chip");
    for (const char *item : {"A24C01", "A24C02", "A24C16", "A24C64", "A24C512", "A24C02B", "B93C06A", "B93C06B",
                             "B93C46A", "B93C86A", "B93C86B", "B93CS66C", "C25010", "C25040", "C25256", "Cx5045"})
        QTest::newRow(item) << QString::fromLatin1(item);
}

void TestRoundTrip::programVerifyRead()
{
    QFETCH(QString, chip);
    BoxFixture f(qPrintable(chip));
    const int size = f.programmer.chip().BufferSize;
    // Rounds up to whole 16-byte units: 12 becomes 27 / 16 * 16 = 16, while 128 stays 128.
    const int covered = (size + 15) / 16 * 16; // the 12-byte chips move 16 bytes
    Image &image = f.programmer.image().BinCode;
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = patternByte(i);
    // A copy, because the buffer itself is cleared and altered further down.
    const Image programmed = image;

    f.programmer.startProgram();
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("写入数据完成"));
    QVERIFY(std::equal(programmed.begin(), programmed.begin() + covered, f.sim.memory().begin()));

    f.programmer.startVerify();
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("数据校验正确"));

    // Clears what Program left in the buffer; otherwise a read that stored nothing would still
    // compare equal.
    image.fill(0x00);
    f.programmer.startRead();
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("读芯片数据完成"));
    QVERIFY(std::equal(programmed.begin(), programmed.begin() + covered, image.begin()));

    // Inverting the chip's last byte leaves exactly one difference, at the edge where a loop that
    // ends early would miss it. The box keeps the pattern, so the blank check below still finds
    // data.
    image[std::size_t(size - 1)] ^= 0xFF;
    f.programmer.startVerify();
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("共有错误字节 1 个"));

    f.programmer.startBlankCheck();
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("芯片不为空"));
    QVERIFY(f.idle());
}

void TestRoundTrip::microWireEraseThenBlankCheck()
{
    for (const char *item : {"B93C46A", "B93C66B", "B93C06A"}) {
        BoxFixture f(item);
        // Gives the erase something to remove, so that the blank result can't come from an
        // untouched chip.
        f.programmer.image().BinCode.fill(0x12);
        f.programmer.startProgram();
        f.run();
        f.programmer.startErase();
        f.run();
        QCOMPARE(f.windows.lastMessage().text, QStringLiteral("擦除成功"));
        f.programmer.startBlankCheck();
        f.run();
        QCOMPARE(f.windows.lastMessage().caption, QStringLiteral("信\u3000息"));
        QCOMPARE(f.windows.lastMessage().text, QStringLiteral("芯片为空"));
    }
}

void TestRoundTrip::registerWriteThenRead()
{
    BoxFixture f("C25080");
    const std::array<bool, 8> ticked{true, false, true, true, false, false, true, false};
    f.programmer.startRegisterWrite(registerByte(ticked));
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("写寄存器成功"));
    // Clears the boxes so that the ticks compared below can come only from the register read.
    f.windows.registerBoxes.fill(false);
    f.programmer.startRegisterRead();
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("读寄存器成功"));
    QCOMPARE(f.windows.registerBoxes, ticked);
}

void TestRoundTrip::boxErrorMidReadLeavesImage()
{
    BoxFixture f("A24C256");
    for (int i = 0; i < kImageSize; ++i)
        f.programmer.image().BinCode[std::size_t(i)] = patternByte(i + 1);
    const Image before = f.programmer.image().BinCode;
    f.sim.setFault(BoxFault{BoxFault::Kind::ErrorCode, 1000, 14});
    f.programmer.startRead();
    f.run();
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("通讯错误！"));
    // The fault comes after many good answers, so a read that stored blocks straight into the
    // image would show here.
    QVERIFY(f.programmer.image().BinCode == before);
    // Exactly 1000 requests, the position given to the fault: the read neither repeats the failed
    // request nor goes on to the next.
    QCOMPARE(f.requestsOf(4).size(), std::size_t(1000));
    QVERIFY(f.idle());
}

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
