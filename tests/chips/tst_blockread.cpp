// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerFixture.h"

#include "texts/Texts.h"

#include <QTest>

#include <algorithm>
#include <numeric>

// Read, Verify and Blank check on the recorded wire bytes and their outcomes.
class TestBlockRead : public QObject {
    Q_OBJECT
private slots:
    void requestBytes_data();
    void requestBytes();
    void everyRequestCarriesItsSum();
    void shortBlockReplyIsABadFrame();
    void smallMicroWireReadsTwoBlocks();
    void spiLeavesUpperAddressFlagInAddrBits();
    void readCopiesTheWholeShadow();
    void outcomes_data();
    void outcomes();
    void failedReadLeavesImage_data();
    void failedReadLeavesImage();
    void verifiesOnlyTheGivenBlocks();
    void verifyReadsDifferingBlocksAgain_data();
    void verifyReadsDifferingBlocksAgain();
};

using Frames = std::vector<Frame>;

void TestBlockRead::requestBytes_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("block");
    QTest::addColumn<Frame>("bytes"); // bytes 0..8 of that block's request
    QTest::addColumn<int>("requests");
    QTest::newRow("24C01 first") << "A24C01" << 0 << Frame{4, 0, 0, 0, 0, 0, 2, 4, 0} << 16;
    QTest::newRow("24C01 last") << "A24C01" << 15 << Frame{4, 0, 120, 0, 0, 0, 2, 4, 0} << 16;
    QTest::newRow("24C16 block 32") << "A24C16" << 32 << Frame{4, 0, 0, 1, 0, 0, 2, 0, 0} << 256;
    QTest::newRow("24C16 last") << "A24C16" << 255 << Frame{4, 0, 0xF8, 7, 0, 0, 2, 0, 0} << 256;
    QTest::newRow("24C32 two-byte address") << "A24C32" << 40 << Frame{4, 1, 0x40, 0, 0, 0, 2, 2, 0} << 512;
    QTest::newRow("24C512 last") << "A24C512" << 8191 << Frame{4, 0xFF, 0xF8, 0, 0, 0, 2, 2, 0} << 8192;
    QTest::newRow("93C46 x16 block 1") << "B93C46B" << 1 << Frame{4, 0, 4, 6, 0, 0, 3, 2, 0} << 16;
    QTest::newRow("93C46 x16 block 15") << "B93C46B" << 15 << Frame{4, 0, 60, 6, 0, 0, 3, 2, 0} << 16;
    QTest::newRow("93C86 x8 last") << "B93C86A" << 255 << Frame{4, 7, 0xF8, 11, 0, 0, 3, 0, 0} << 256;
    QTest::newRow("25040 block 31") << "C25040" << 31 << Frame{4, 0, 0xF8, 0, 0, 0, 5, 0, 0} << 64;
    QTest::newRow("25040 block 32") << "C25040" << 32 << Frame{4, 1, 0, 1, 0, 0, 5, 0, 0} << 64;
    QTest::newRow("25256 last") << "C25256" << 4095 << Frame{4, 0x7F, 0xF8, 1, 0, 0, 5, 2, 0} << 4096;
}

void TestBlockRead::requestBytes()
{
    QFETCH(QString, chip);
    QFETCH(int, block);
    QFETCH(Frame, bytes);
    QFETCH(int, requests);
    ProgrammerFixture f(qPrintable(chip));
    f.programmer.startRead();
    f.run();
    const Frames reads = f.requestsOf(4);
    QCOMPARE(int(reads.size()), requests);
    QCOMPARE(Frame(reads.at(std::size_t(block)).begin(), reads.at(std::size_t(block)).begin() + 9), bytes);
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("读芯片数据完成"));
    QVERIFY(f.idle());
}

void TestBlockRead::everyRequestCarriesItsSum()
{
    ProgrammerFixture f("A24C02");
    f.programmer.startVerify();
    f.run();
    // Byte 9 is no request's own: the first goes out with the 0 the pack
    // started with, every later one with byte 9 of the reply before it.
    for (std::size_t i = 0; i < f.port.writes.size(); ++i)
        QCOMPARE(int(f.port.writes[i][9]), i == 0 ? 0 : int(0x90 + i - 1));
    for (const Frame &w : f.port.writes) {
        QCOMPARE(w.size(), std::size_t(12));
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += w[std::size_t(i)];
        QCOMPARE(int(w[10]), sum >> 8);
        QCOMPARE(int(w[11]), sum & 0xFF);
    }
}

void TestBlockRead::shortBlockReplyIsABadFrame()
{
    // With silence-delimited bursts a block reply can arrive cut short; it
    // is not completed from the previous reply's bytes.
    ProgrammerFixture f("A24C02");
    const Image before = f.programmer.image().BinCode;
    f.programmer.setClassicBursts(true);
    // Block 1's reply again without its last byte: with that byte left over
    // from block 1 the frame would pass its checksum.
    Frame cut = blockReply(&f.box.chip[8], 0x91);
    cut.pop_back();
    f.box.overrides[2] = cut;
    f.programmer.startRead();
    f.run();
    QCOMPARE(f.requestsOf(4).size(), std::size_t(3));
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("返回的数据帧CRC错误"));
    QVERIFY(f.programmer.image().BinCode == before);
    QVERIFY(f.idle());
}

void TestBlockRead::smallMicroWireReadsTwoBlocks()
{
    ProgrammerFixture f("B93C06A");
    for (int i = 0; i < 16; ++i)
        f.box.chip[std::size_t(i)] = std::uint8_t(0x10 + i);
    f.programmer.startRead();
    f.run();
    const Frames reads = f.requestsOf(4);
    QCOMPARE(int(reads.size()), 2);
    QCOMPARE(int(reads[1][2]), 8);
    QCOMPARE(int(reads[1][3]), 7);
    QCOMPARE(f.windows.progressMax[Dialog::Read], 12);
    QCOMPARE(f.windows.progressSteps[Dialog::Read], (std::vector<int>{0, 8, 16}));
    for (int i = 0; i < 16; ++i) // bytes 12..15 come along with the last block
        QCOMPARE(int(f.programmer.image().BinCode[std::size_t(i)]), 0x10 + i);
}

void TestBlockRead::spiLeavesUpperAddressFlagInAddrBits()
{
    ProgrammerFixture f("B93C76A");
    QCOMPARE(int(f.programmer.chip().AddrBits), 11);
    f.select("C25040"); // SPI selection leaves AddrBits; the builder rewrites it
    QCOMPARE(int(f.programmer.chip().AddrBits), 11);
    f.programmer.startBlankCheck();
    f.run();
    QCOMPARE(int(f.programmer.chip().AddrBits), 1);
}

void TestBlockRead::readCopiesTheWholeShadow()
{
    // Right after start-up the shadow is zero: a Read of a 256-byte chip
    // leaves the bytes beyond it at 00.
    ProgrammerFixture f("A24C02");
    f.programmer.startRead();
    f.run();
    const Image &image = f.programmer.image().BinCode;
    QVERIFY(std::all_of(image.begin(), image.begin() + 256, [](auto b) { return b == 0xFF; }));
    QVERIFY(std::all_of(image.begin() + 256, image.end(), [](auto b) { return b == 0x00; }));
    // The image is the chip's: the status bar names no file.
    QCOMPARE(f.windows.log.mid(f.windows.log.size() - 5),
             (QStringList{"message 信\u3000息|读芯片数据完成", "close Read", "redraw", "status 3 文件名：", "hint "}));
}

void TestBlockRead::outcomes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<std::vector<int>>("chipChanges"); // offset, value pairs on the chip
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("verify equal") << "verify" << std::vector<int>{} << "信\u3000息" << "数据校验正确";
    QTest::newRow("verify three differ") << "verify" << std::vector<int>{0, 0, 64, 1, 127, 0x7F}
                                         << "数据校验错误" << "共有错误字节 3 个";
    QTest::newRow("blank") << "blank" << std::vector<int>{} << "信\u3000息" << "芯片为空";
    QTest::newRow("one 7F") << "blank" << std::vector<int>{100, 0x7F} << "数据校验错误" << "芯片不为空";
    QTest::newRow("one 00") << "blank" << std::vector<int>{5, 0x00} << "数据校验错误" << "芯片不为空";
    QTest::newRow("FF beyond the chip is not looked at") << "blank" << std::vector<int>{128, 0} << "信\u3000息"
                                                         << "芯片为空";
}

void TestBlockRead::outcomes()
{
    QFETCH(QString, operation);
    QFETCH(std::vector<int>, chipChanges);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    ProgrammerFixture f("A24C01");
    for (std::size_t i = 0; i + 1 < chipChanges.size(); i += 2)
        f.box.chip[std::size_t(chipChanges[i])] = std::uint8_t(chipChanges[i + 1]);
    const Image before = f.programmer.image().BinCode;
    if (operation == "verify")
        f.programmer.startVerify();
    else
        f.programmer.startBlankCheck();
    f.run();
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    QCOMPARE(f.windows.lastMessage().caption, caption);
    QCOMPARE(f.windows.lastMessage().text, text);
    const Dialog dialog = operation == "verify" ? Dialog::Verify : Dialog::BlankCheck;
    QCOMPARE(f.windows.closed, std::vector<Dialog>{dialog});
    QCOMPARE(f.windows.log.last(), QStringLiteral("redraw"));
    QVERIFY(f.programmer.image().BinCode == before);
    QVERIFY(f.idle());
    QCOMPARE(f.programmer.state().NextByte, 0); // cleared by the dialog's closing
}

void TestBlockRead::failedReadLeavesImage_data()
{
    QTest::addColumn<Frame>("badReply"); // the answer to the fourth request
    QTest::addColumn<QString>("text");
    Frame wrongSum = blockReply(std::vector<std::uint8_t>(8, 0x55).data());
    wrongSum[11] ^= 1;
    QTest::newRow("error code 13") << Frame{13} << "发送命令超时";
    QTest::newRow("code 16 instead of data") << Frame{16} << "编程器不可用或通讯错误";
    QTest::newRow("wrong checksum") << wrongSum << "返回的数据帧CRC错误";
    QTest::newRow("code 11: no message") << Frame{11} << QString();
}

void TestBlockRead::failedReadLeavesImage()
{
    QFETCH(Frame, badReply);
    QFETCH(QString, text);
    ProgrammerFixture f("A24C02");
    for (int i = 0; i < kImageSize; ++i)
        f.programmer.image().BinCode[std::size_t(i)] = std::uint8_t(i * 31);
    const Image before = f.programmer.image().BinCode;
    std::fill(f.box.chip.begin(), f.box.chip.end(), 0x00);
    f.box.overrides[3] = badReply;
    f.programmer.startRead();
    f.run();
    QVERIFY(f.programmer.image().BinCode == before);
    QCOMPARE(f.requestsOf(4).size(), std::size_t(4));
    if (text.isEmpty()) {
        QVERIFY(f.windows.messages.empty());
    } else {
        QCOMPARE(f.windows.lastMessage().caption, QStringLiteral("错误"));
        QCOMPARE(f.windows.lastMessage().text, text);
        // The message comes before the dialog closes.
        QCOMPARE(f.windows.log.indexOf("close Read"), f.windows.log.size() - 1);
    }
    QCOMPARE(f.windows.closed, std::vector<Dialog>{Dialog::Read});
    QVERIFY(f.idle());
    QVERIFY(!f.clock.armed);
}

// A verify of chosen blocks asks for just those addresses and counts the
// differences in them alone; the block that differs is read once more.
void TestBlockRead::verifiesOnlyTheGivenBlocks()
{
    ProgrammerFixture f("A24C512");
    // The scripted box answers its chip's blocks 0, 1, 2 in request order:
    // the image matches them at blocks 2 and 3, and differs in one byte at
    // block 8191. Everywhere else the image differs from the chip.
    for (std::size_t i = 0; i < 24; ++i)
        f.box.chip[i] = std::uint8_t(i + 1);
    Image &image = f.programmer.image().BinCode;
    image.fill(0);
    std::copy(f.box.chip.begin(), f.box.chip.begin() + 16, image.begin() + 16);
    std::copy(f.box.chip.begin() + 16, f.box.chip.begin() + 24, image.begin() + 65528);
    image[65530] ^= 0x40;
    f.programmer.startVerifyBlocks({2, 3, 8191});
    f.run();
    const Frames reads = f.requestsOf(4);
    QCOMPARE(int(reads.size()), 4);
    QCOMPARE((Frame{reads[0][1], reads[0][2]}), (Frame{0, 16}));
    QCOMPARE((Frame{reads[1][1], reads[1][2]}), (Frame{0, 24}));
    QCOMPARE((Frame{reads[2][1], reads[2][2]}), (Frame{0xFF, 0xF8}));
    QCOMPARE((Frame{reads[3][1], reads[3][2]}), (Frame{0xFF, 0xF8}));
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("共有错误字节 1 个"));
    QVERIFY(f.idle());
}

void TestBlockRead::verifyReadsDifferingBlocksAgain_data()
{
    QTest::addColumn<std::vector<int>>("chipChanges"); // offset, value pairs on the chip (the image is blank)
    QTest::addColumn<std::vector<int>>("staleAt");     // requests (from 0) answered with the reply before them again
    QTest::addColumn<std::vector<int>>("blocks");      // the blocks asked for, in order
    QTest::addColumn<QString>("message");              // caption|text

    std::vector<int> pass(16);
    std::iota(pass.begin(), pass.end(), 0);
    const auto then = [&pass](std::vector<int> again) {
        std::vector<int> blocks = pass;
        blocks.insert(blocks.end(), again.begin(), again.end());
        return blocks;
    };
    const QString unsteady = QStringLiteral("错误|") + Text(TextKey::SErrLineUnsteady);
    QTest::newRow("equal: nothing read again") << std::vector<int>{} << std::vector<int>{} << pass
                                               << "信\u3000息|数据校验正确";
    QTest::newRow("two blocks differ, the same twice: a mismatch")
        << std::vector<int>{20, 0, 21, 0, 100, 0x7F} << std::vector<int>{} << then({2, 12})
        << "数据校验错误|共有错误字节 3 个";
    QTest::newRow("a stale reply in the pass: the line")
        << std::vector<int>{32, 0} << std::vector<int>{5} << then({4, 5}) << unsteady;
    QTest::newRow("a stale reply when read again: the line")
        << std::vector<int>{32, 0, 66, 0} << std::vector<int>{17} << then({4, 8}) << unsteady;
    QTest::newRow("the first block read again differs: no more are asked for")
        << std::vector<int>{0, 0, 100, 0} << std::vector<int>{16} << then({0}) << unsteady;
}

// A block that differs is read again before the chip is blamed for it: the
// same bytes twice make a mismatch, other bytes the second time a line fault.
void TestBlockRead::verifyReadsDifferingBlocksAgain()
{
    QFETCH(std::vector<int>, chipChanges);
    QFETCH(std::vector<int>, staleAt);
    QFETCH(std::vector<int>, blocks);
    QFETCH(QString, message);
    ProgrammerFixture f("A24C01");
    for (std::size_t i = 0; i + 1 < chipChanges.size(); i += 2)
        f.box.chip[std::size_t(chipChanges[i])] = std::uint8_t(chipChanges[i + 1]);
    Frame last;
    f.respond = [&f, &last, staleAt](const Frame &request) {
        const bool stale = std::find(staleAt.begin(), staleAt.end(), f.box.requests) != staleAt.end();
        Frame reply = f.box.answer(request);
        if (stale)
            reply = last;
        last = reply;
        return reply;
    };
    f.programmer.startVerify();
    f.run();
    std::vector<int> asked;
    for (const Frame &read : f.requestsOf(4))
        asked.push_back(read.at(2) / 8); // a 24C01's address is its second byte
    QCOMPARE(asked, blocks);
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    QCOMPARE(f.windows.lastMessage().caption + u'|' + f.windows.lastMessage().text, message);
    QCOMPARE(f.windows.closed, std::vector<Dialog>{Dialog::Verify});
    QVERIFY(f.idle());
    QVERIFY(!f.clock.armed);
}

QTEST_GUILESS_MAIN(TestBlockRead)
#include "tst_blockread.moc"
