// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkFixture.h"

#include <QTest>

// Checks how the link builds, sums, sends and clears its twelve-byte packs. Bytes 0 to 9 are
// summed, and the sum goes into byte 10 (high) and byte 11 (low). Two buffers in the link state
// carry everything: SendBuf for the request and ReplyBuf for the answer, which is copied into
// SendBuf to be checked. Bytes that no step assigns therefore stay and travel on, so each test
// compares whole buffers or whole writes.
class TestPack : public QObject {
    Q_OBJECT
private slots:
    void packCrc_data();
    void packCrc();
    void checkPackCrc_data();
    void checkPackCrc();
    void sendPackWritesTwelveBytesWithZeros();
    void residueSurvivesAcrossRequests();
    void replyBytesTravelInTheNextRequest();
    void initDataKeepsBytesNineToEleven();
};

using Frame = FakeSerialPort::Frame;

void TestPack::packCrc_data()
{
    QTest::addColumn<Frame>("bytes"); // bytes 0..9
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::newRow("all FF") << Frame(10, 0xFF) << 0x09 << 0xF6;
    QTest::newRow("all zero") << Frame(10, 0x00) << 0x00 << 0x00;
    // 3 + 8 * 255 = 2043 = 0x7FB, so 07 goes into byte 10 and FB into byte 11.
    QTest::newRow("data pack of FF") << Frame{3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0} << 0x07 << 0xFB;
    QTest::newRow("carry exactly at 256") << Frame{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0} << 0x01 << 0x00;
    QTest::newRow("block reply example") << Frame{4, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0} << 0x02 << 0x68;
}

void TestPack::packCrc()
{
    QFETCH(Frame, bytes);
    QFETCH(int, high);
    QFETCH(int, low);
    LinkFixture f;
    // The fill leaves a known wrong value in bytes 10 and 11, so a sum that is not written, or
    // that counts its own old bytes, shows up.
    f.state.SendBuf.fill(0xAA);
    std::copy(bytes.begin(), bytes.end(), f.state.SendBuf.begin());
    f.link.sumRequest();
    QCOMPARE(int(f.state.SendBuf[10]), high);
    QCOMPARE(int(f.state.SendBuf[11]), low);
    for (std::size_t i = 0; i < 10; ++i)
        QCOMPARE(f.state.SendBuf[i], bytes[i]);
}

void TestPack::checkPackCrc_data()
{
    QTest::addColumn<TPack>("reply");
    QTest::addColumn<bool>("valid");
    QTest::newRow("right sum") << packOf({4, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0x02, 0x68}) << true;
    QTest::newRow("sum swapped") << packOf({4, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0x68, 0x02}) << false;
    // 4 + 0xFD = 257 = 0x0101: with both sum bytes alike the order cannot matter, so the pack is
    // valid.
    QTest::newRow("swapped but equal bytes") << packOf({4, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01}) << true;
    // The ten bytes add up to 5 but the pack says 4, which would match only if byte 9 were left
    // out.
    QTest::newRow("byte 9 counts") << packOf({4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x00, 0x04}) << false;
    QTest::newRow("all FF") << packOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x09, 0xF6}) << true;
}

void TestPack::checkPackCrc()
{
    QFETCH(TPack, reply);
    QFETCH(bool, valid);
    LinkFixture f;
    f.state.ReplyBuf = reply;
    // The sum is checked in SendBuf, so the reply has to be copied there before replySumMatches is
    // asked.
    f.link.copyReplyToRequest();
    QCOMPARE(f.state.SendBuf, reply);
    QCOMPARE(f.link.replySumMatches(), valid);
}

void TestPack::sendPackWritesTwelveBytesWithZeros()
{
    LinkFixture f;
    f.port.open(QStringLiteral("COM1"));
    f.state.SendBuf = packOf({3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    f.link.sumRequest();
    f.link.sendRequest();
    QCOMPARE(f.port.writes.size(), std::size_t(1));
    QCOMPARE(f.port.writes[0], (Frame{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
}

// Bytes 1 to 5 and 8 of the first request go out again in the second and count in its sum: 31,
// sent as 00 1F.
void TestPack::residueSurvivesAcrossRequests()
{
    LinkFixture f;
    f.port.open(QStringLiteral("COM1"));
    // A request that assigns bytes 0..8, then one that assigns only 0, 6 and 7.
    f.state.SendBuf = packOf({2, 1, 2, 3, 4, 5, 6, 7, 8});
    f.link.sumRequest();
    f.link.sendRequest();
    f.state.SendBuf[0] = 5;
    f.state.SendBuf[6] = 3;
    f.state.SendBuf[7] = 0;
    f.link.sumRequest();
    f.link.sendRequest();
    const int sum = 5 + 1 + 2 + 3 + 4 + 5 + 3 + 0 + 8 + 0;
    QCOMPARE(f.port.writes[1], (Frame{5, 1, 2, 3, 4, 5, 3, 0, 8, 0, std::uint8_t(sum >> 8), std::uint8_t(sum & 0xFF)}));
}

void TestPack::replyBytesTravelInTheNextRequest()
{
    LinkFixture f;
    f.port.open(QStringLiteral("COM1"));
    // The reply's own sum bytes, 03 01, are replaced by sumRequest: the new sum is 554 = 0x22A,
    // sent as 02 2A.
    f.state.ReplyBuf = packOf({4, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x03, 0x01});
    f.link.copyReplyToRequest();
    f.state.SendBuf[0] = 5;
    f.state.SendBuf[6] = 3;
    f.state.SendBuf[7] = 2;
    f.link.sumRequest();
    f.link.sendRequest();
    const int sum = 5 + 0x11 + 0x22 + 0x33 + 0x44 + 0x55 + 3 + 2 + 0x88 + 0x99;
    QCOMPARE(f.port.writes[0], (Frame{5, 0x11, 0x22, 0x33, 0x44, 0x55, 3, 2, 0x88, 0x99, std::uint8_t(sum >> 8), std::uint8_t(sum & 0xFF)}));
}

// clearReply zeroes the reply code and reply bytes 0 to 8 only; bytes 9 to 11 and the whole
// request buffer keep what they held.
void TestPack::initDataKeepsBytesNineToEleven()
{
    LinkFixture f;
    f.state.ReplyCode = 16;
    f.state.ReplyBuf = packOf({4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    f.state.SendBuf = packOf({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    f.link.clearReply();
    QCOMPARE(int(f.state.ReplyCode), 0);
    QCOMPARE(f.state.ReplyBuf, packOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11}));
    QCOMPARE(f.state.SendBuf, packOf({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

QTEST_GUILESS_MAIN(TestPack)
#include "tst_pack.moc"
