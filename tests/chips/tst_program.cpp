// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerFixture.h"

#include <QTest>

// Program on the recorded wire bytes and its outcomes.
class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void pageRequests_data();
    void pageRequests();
    void dataPacksCarryTheImage_data();
    void dataPacksCarryTheImage();
    void smallMicroWireSendsTwoPacks();
    void errorReplyClosesBeforeItsMessage();
    void neverSendsDataFromBeyondTheImage_data();
    void neverSendsDataFromBeyondTheImage();
    void onlyThePlannedPages_data();
    void onlyThePlannedPages();
};

using Frames = std::vector<Frame>;
using Triples = std::vector<Frame>; // bytes 1, 2, 3 and 5 of each page request

// A page request carries the page's start address, and byte 5 the number of 8-byte data packs that
// follow. One more page request, with the address just past the last page, ends the transfer: the
// 24C02 with its 256 bytes sends two pages and a closing request, 3 in all.
void TestProgram::pageRequests_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<Triples>("firstPages");
    QTest::addColumn<Frame>("closing"); // bytes 1, 2, 3, 5 of the request past the last page
    QTest::addColumn<int>("pageRequests");
    QTest::addColumn<int>("mode");
    QTest::newRow("24C01") << "A24C01" << Triples{{0, 0, 0, 16}} << Frame{0, 0x80, 0, 16} << 2 << 4;
    // The closing address 0x100 appears as byte 2 = 0 and byte 3 = 1, with byte 1 staying 0. The
    // 24C512 below puts the high address byte into byte 1 instead.
    QTest::newRow("24C02") << "A24C02" << Triples{{0, 0, 0, 16}, {0, 0x80, 0, 16}} << Frame{0, 0, 1, 16} << 3 << 0;
    // 512 pages of 128 bytes end at 65536, which no longer fits 16 bits, so the closing address is
    // 0 again.
    QTest::newRow("24C512 wraps") << "A24C512" << Triples{{0, 0, 0, 16}, {0, 0x80, 0, 16}, {1, 0, 0, 16}}
                                  << Frame{0, 0, 0, 16} << 513 << 2;
    QTest::newRow("93C06 x8") << "B93C06A" << Triples{{0, 0, 7, 2}} << Frame{0, 0x80, 7, 2} << 2 << 0;
    // With x16 the address counts words, so a 128-byte page advances it by 0x40. Byte 3 is 6 for
    // the 64 words here and 10 for the 1024 words of the next row, the number of address bits.
    QTest::newRow("93C46 x16") << "B93C46B" << Triples{{0, 0, 6, 16}} << Frame{0, 0x40, 6, 16} << 2 << 2;
    QTest::newRow("93C86 x16") << "B93C86B" << Triples{{0, 0, 10, 16}, {0, 0x40, 10, 16}} << Frame{4, 0, 10, 16}
                               << 17 << 2;
    // The high address byte goes into byte 1, while byte 3 is 1 for the addresses from 0x100 on,
    // the closing 0x200 included.
    QTest::newRow("25040") << "C25040" << Triples{{0, 0, 0, 16}, {0, 0x80, 0, 16}, {1, 0, 1, 16}, {1, 0x80, 1, 16}}
                           << Frame{2, 0, 1, 16} << 5 << 0;
}

void TestProgram::pageRequests()
{
    QFETCH(QString, chip);
    QFETCH(Triples, firstPages);
    QFETCH(Frame, closing);
    QFETCH(int, pageRequests);
    QFETCH(int, mode);
    ProgrammerFixture f(qPrintable(chip));
    f.programmer.startProgram();
    f.run();
    const Frames pages = f.requestsOf(2);
    // QCOMPARE leaves the test on a mismatch, so checking the count first keeps the indexing and
    // back() below within the vector.
    QCOMPARE(int(pages.size()), pageRequests);
    auto fields = [](const Frame &p) { return Frame{p[1], p[2], p[3], p[5]}; };
    for (std::size_t i = 0; i < firstPages.size(); ++i)
        QCOMPARE(fields(pages[i]), firstPages[i]);
    QCOMPARE(fields(pages.back()), closing);
    for (const Frame &p : pages) {
        QCOMPARE(int(p[4]), 0);
        QCOMPARE(int(p[7]), mode);
        QCOMPARE(int(p[8]), 0);
    }
    // On success the message comes before the dialog closes; the failure tests below expect the
    // reverse order.
    QCOMPARE(f.windows.log.mid(f.windows.log.size() - 2),
             (QStringList{"message 信\u3000息|写入数据完成", "close Program"}));
    QVERIFY(f.idle());
}

void TestProgram::dataPacksCarryTheImage_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("bytes");
    QTest::newRow("24C01") << "A24C01" << 128;
    QTest::newRow("93C66 x16") << "B93C66B" << 512;
    QTest::newRow("25256") << "C25256" << 32768;
    QTest::newRow("24C512") << "A24C512" << 65536;
}

void TestProgram::dataPacksCarryTheImage()
{
    QFETCH(QString, chip);
    QFETCH(int, bytes);
    ProgrammerFixture f(qPrintable(chip));
    Image &image = f.programmer.image().BinCode;
    // i * 13 alone repeats every 256 bytes. Mixing in i >> 8 makes those stretches differ, so a
    // pack taken from the wrong part of the image is noticed.
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = std::uint8_t((i * 13) ^ (i >> 8));
    f.programmer.startProgram();
    f.run();
    std::vector<std::uint8_t> sent;
    for (const Frame &p : f.requestsOf(3))
        sent.insert(sent.end(), p.begin() + 1, p.begin() + 9);
    // The size has to be checked too: std::equal stops at the end of sent and would accept a
    // transfer that broke off early.
    QCOMPARE(int(sent.size()), bytes);
    QVERIFY(std::equal(sent.begin(), sent.end(), image.begin()));
    // Page requests and data interleave: one page request, 16 packs, ...
    QCOMPARE(int(f.port.writes[17][0]), 2);
    QCOMPARE(f.windows.progressMax[Dialog::Program], bytes);
    QCOMPARE(f.windows.progressSteps[Dialog::Program].back(), bytes);
}

void TestProgram::smallMicroWireSendsTwoPacks()
{
    ProgrammerFixture f("B93C06A");
    for (int i = 0; i < 16; ++i)
        f.programmer.image().BinCode[std::size_t(i)] = std::uint8_t(0xA0 + i);
    f.programmer.startProgram();
    f.run();
    const Frames packs = f.requestsOf(3);
    QCOMPARE(packs.size(), std::size_t(2));
    QCOMPARE(Frame(packs[0].begin() + 1, packs[0].begin() + 9), (Frame{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
    QCOMPARE(Frame(packs[1].begin() + 1, packs[1].begin() + 9), (Frame{0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}));
    QCOMPARE(f.windows.progressMax[Dialog::Program], 12);
    QCOMPARE(f.windows.progressSteps[Dialog::Program], (std::vector<int>{0, 8, 16}));
}

void TestProgram::errorReplyClosesBeforeItsMessage()
{
    ProgrammerFixture f("A24C02");
    f.box.overrides[5] = {15}; // the fifth data pack of page 0
    f.programmer.startProgram();
    f.run();
    // Request 0 is the page request and 1 to 5 are data packs. Six writes in all show that nothing
    // is sent after the failure reply.
    QCOMPARE(f.port.writes.size(), std::size_t(6));
    QCOMPARE(f.windows.log.mid(f.windows.log.size() - 2),
             (QStringList{"close Program", "message 错误|IC写入失败"}));
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    QVERIFY(f.idle());
    QVERIFY(!f.clock.armed);
}

void TestProgram::neverSendsDataFromBeyondTheImage_data()
{
    QTest::addColumn<int>("request");    // which request gets the odd answer
    QTest::addColumn<std::uint8_t>("code");
    QTest::addColumn<bool>("fromThenOn"); // every later request too
    // In the first row all 512 * 16 = 8192 packs went out before the odd answer. In the second,
    // page 511 begins at request 511 * 17 = 8687, so 8688 is its first pack and the count stops at
    // 511 * 16 + 1 = 8177.
    QTest::addColumn<int>("dataPacks");   // how many data packs went out
    QTest::addColumn<QStringList>("ending");
    // The request past the last page is number 512 * 17 = 8704.
    QTest::newRow("closing page answered 16") << 8704 << std::uint8_t(16) << false << 8192
                                              << QStringList{"close Program", "message 错误|编程器不可用或通讯错误"};
    // 11 acknowledges only a page request: the first data pack of the last
    // page answered 11 was not taken, and Program ends there.
    QTest::newRow("last page's data answered 11") << 8688 << std::uint8_t(11) << true << 511 * 16 + 1
                                                  << QStringList{"close Program", "message 错误|编程器不可用或通讯错误"};
}

void TestProgram::neverSendsDataFromBeyondTheImage()
{
    QFETCH(int, request);
    QFETCH(std::uint8_t, code);
    QFETCH(bool, fromThenOn);
    QFETCH(int, dataPacks);
    QFETCH(QStringList, ending);
    ProgrammerFixture f("A24C512");
    f.respond = [&](const Frame &r) {
        // The count is read before answer() handles the frame, so index is the number of this
        // request, from 0. The box still works out its own answer; only the reply handed back is
        // swapped.
        const int index = f.box.requests;
        Frame reply = f.box.answer(r);
        if (index == request || (fromThenOn && index > request))
            reply = {code};
        return reply;
    };
    f.programmer.startProgram();
    f.run();
    // NextByte must not be left pointing at or past the end of the image when the transfer breaks
    // off.
    QCOMPARE(f.programmer.state().NextByte, 0);
    QCOMPARE(int(f.requestsOf(3).size()), dataPacks);
    QCOMPARE(f.windows.log.mid(f.windows.log.size() - ending.size()), ending);
    QVERIFY(f.windows.log.filter("写入数据完成").isEmpty());
    QVERIFY(f.idle());
}

using Pages = std::vector<std::int32_t>;

// Addresses follow from the page number: 511 * 128 = 0xFF80 bytes on the 24C512, and 9 * 64 =
// 0x240 words on the 93C86 x16. The closing request still names the end of the whole chip,
// whichever page was planned last.
void TestProgram::onlyThePlannedPages_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<Pages>("pages");
    QTest::addColumn<Triples>("requests"); // bytes 1, 2, 3, 5 of every page request, the closing one last
    QTest::newRow("24C02 second page") << "A24C02" << Pages{1} << Triples{{0, 0x80, 0, 16}, {0, 0, 1, 16}};
    QTest::newRow("24C512 first and last") << "A24C512" << Pages{0, 511}
                                           << Triples{{0, 0, 0, 16}, {0xFF, 0x80, 0, 16}, {0, 0, 0, 16}};
    QTest::newRow("25040 upper half") << "C25040" << Pages{2} << Triples{{1, 0, 1, 16}, {2, 0, 1, 16}};
    QTest::newRow("93C86 x16 page 9") << "B93C86B" << Pages{9} << Triples{{2, 0x40, 10, 16}, {4, 0, 10, 16}};
    QTest::newRow("93C06 x8 its one page") << "B93C06A" << Pages{0} << Triples{{0, 0, 7, 2}, {0, 0x80, 7, 2}};
}

// Each planned page goes out as in a whole Program, carrying its own part of
// the image, and the transfer ends with the same closing request.
void TestProgram::onlyThePlannedPages()
{
    QFETCH(QString, chip);
    QFETCH(Pages, pages);
    QFETCH(Triples, requests);
    ProgrammerFixture f(qPrintable(chip));
    Image &image = f.programmer.image().BinCode;
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = std::uint8_t((i * 7) ^ (i >> 8));
    f.programmer.startProgramPages(pages);
    f.run();
    const Frames sentPages = f.requestsOf(2);
    QCOMPARE(int(sentPages.size()), int(requests.size()));
    for (std::size_t i = 0; i < requests.size(); ++i)
        QCOMPARE((Frame{sentPages[i][1], sentPages[i][2], sentPages[i][3], sentPages[i][5]}), requests[i]);

    std::vector<std::uint8_t> expected;
    // The 93C06 takes two packs of 8 bytes for its page; the other chips listed take 16 packs.
    const int packBytes = chip == "B93C06A" ? 16 : 128;
    for (std::int32_t page : pages)
        expected.insert(expected.end(), image.begin() + 128 * page, image.begin() + 128 * page + packBytes);
    std::vector<std::uint8_t> sent;
    for (const Frame &p : f.requestsOf(3))
        sent.insert(sent.end(), p.begin() + 1, p.begin() + 9);
    // Whole vectors are compared, so a pack too many, missing or out of order fails the test.
    QCOMPARE(sent, expected);
    QCOMPARE(f.windows.log.mid(f.windows.log.size() - 2),
             (QStringList{"message 信\u3000息|写入数据完成", "close Program"}));
    QVERIFY(f.idle());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
