// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerFixture.h"

#include "chips/RegisterBits.h"

#include <QTest>

// Erase and the status register on the recorded wire bytes and their outcomes.
class TestEraseRegister : public QObject {
    Q_OBJECT
private slots:
    void eraseOutcome_data();
    void eraseOutcome();
    void eraseAfterReadCarriesTheLastReply();
    void registerWriteSendsTheTickedBoxes_data();
    void registerWriteSendsTheTickedBoxes();
    void registerReadSetsTheBoxes_data();
    void registerReadSetsTheBoxes();
    void registerDialogStaysOpenWithButtonsBack();
};

// Each row is a raw reply to the erase request and the message it must lead to. Of the three codes
// only 16 means success.
void TestEraseRegister::eraseOutcome_data()
{
    QTest::addColumn<Frame>("reply");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("16") << Frame{16} << "信\u3000息" << "擦除成功";
    QTest::newRow("15 is not the write failure") << Frame{15} << "错误" << "擦除失败";
    QTest::newRow("11") << Frame{11} << "错误" << "擦除失败";
}

void TestEraseRegister::eraseOutcome()
{
    QFETCH(Frame, reply);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    ProgrammerFixture f("B93C46A");
    // Overrides are keyed by request number from 0, and the erase request is the first one sent,
    // so key 0 replaces its reply.
    f.box.overrides[0] = reply;
    f.programmer.startErase();
    f.run();
    // The log may begin with other window events, so only its last two entries are compared: the
    // message first, then the closing of the dialog.
    QCOMPARE(f.windows.log.mid(f.windows.log.size() - 2),
             (QStringList{"message " + caption + "|" + text, "close Erase"}));
    QVERIFY(f.idle());
    QVERIFY(!f.clock.armed);
}

void TestEraseRegister::eraseAfterReadCarriesTheLastReply()
{
    ProgrammerFixture f("B93C46A");
    // Values 1 to 128 are distinct and nonzero, so a byte left over in the erase frame tells which
    // chip offset it came from.
    for (int i = 0; i < 128; ++i)
        f.box.chip[std::size_t(i)] = std::uint8_t(i + 1);
    f.programmer.startRead();
    f.run();
    f.programmer.startErase();
    f.run();
    const Frame erase = f.port.writes.back();
    // Bytes 1..5 and 8 come from the last block reply (chip bytes 121..128),
    // byte 9 from its byte 9 (block 15); only 0, 6 and 7 are the erase
    // request's own.
    QCOMPARE(Frame(erase.begin(), erase.begin() + 10), (Frame{5, 121, 122, 123, 124, 125, 3, 0, 128, 0x9F}));
    // Bytes 10 and 11 hold the sum of bytes 0 to 9, high byte first. Here the sum is 910, so byte
    // 10 is 3 and byte 11 is 142 (3 * 256 + 142). The leftover bytes count towards it too.
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += erase[std::size_t(i)];
    QCOMPARE(int(erase[10]) * 256 + erase[11], sum);
}

void TestEraseRegister::registerWriteSendsTheTickedBoxes_data()
{
    QTest::addColumn<std::vector<int>>("ticked");
    QTest::addColumn<int>("value");
    // Box n stands for bit n: 0x80 + 0x08 + 0x04 = 0x8C.
    QTest::newRow("B7 B3 B2") << std::vector<int>{7, 3, 2} << 0x8C;
    QTest::newRow("none") << std::vector<int>{} << 0;
    QTest::newRow("all") << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7} << 0xFF;
    QTest::newRow("B0") << std::vector<int>{0} << 1;
}

void TestEraseRegister::registerWriteSendsTheTickedBoxes()
{
    QFETCH(std::vector<int>, ticked);
    QFETCH(int, value);
    ProgrammerFixture f("C25010");
    RegisterBits bits{};
    for (int bit : ticked)
        bits[std::size_t(bit)] = true;
    f.programmer.startRegisterWrite(registerByte(bits));
    f.run();
    const Frame request = f.port.writes.back();
    QCOMPARE(int(request[0]), 7);
    QCOMPARE(int(request[1]), value);
    QCOMPARE(int(request[6]), 5);
    QCOMPARE(f.windows.lastMessage().text, QStringLiteral("写寄存器成功"));
    // The message alone would not prove that the value arrived, so the simulated chip's register
    // is compared as well.
    QCOMPARE(int(f.box.statusRegister), value);
}

void TestEraseRegister::registerReadSetsTheBoxes_data()
{
    QTest::addColumn<Frame>("reply");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxes");
    QTest::newRow("6, 8C") << Frame{6, 0x8C} << "信\u3000息" << "读寄存器成功" << 0x8C;
    // Behind a failure code the second byte is no register value.
    QTest::newRow("a two-byte failure shows no bits") << Frame{5, 0x8C} << "错误" << "读寄存器失败" << 0;
    QTest::newRow("one-byte failure clears them") << Frame{15} << "错误" << "读寄存器失败" << 0;
}

void TestEraseRegister::registerReadSetsTheBoxes()
{
    QFETCH(Frame, reply);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, boxes);
    ProgrammerFixture f("C25640");
    // Even boxes start ticked, the pattern 0x55. The 0x8C reply must then clear boxes 0, 4 and 6,
    // set 3 and 7 and keep 2, while a failure must clear all four, so stale ticks cannot pass.
    for (int bit = 0; bit < 8; ++bit)
        f.windows.setRegisterBox(bit, (bit % 2) == 0); // something to clear
    f.box.overrides[0] = reply;
    f.programmer.startRegisterRead();
    f.run();
    QCOMPARE(f.windows.lastMessage().caption, caption);
    QCOMPARE(f.windows.lastMessage().text, text);
    for (int bit = 0; bit < 8; ++bit)
        QCOMPARE(f.windows.registerBoxes[std::size_t(bit)], bool(boxes & (1 << bit)));
}

void TestEraseRegister::registerDialogStaysOpenWithButtonsBack()
{
    ProgrammerFixture f("C25010");
    f.programmer.startRegisterRead();
    // Checked before run(), while the request is still unanswered: the three buttons are disabled
    // for that time.
    QCOMPARE(f.windows.buttons[Dialog::Register], (std::array<bool, 3>{false, false, false}));
    f.run();
    QCOMPARE(f.windows.buttons[Dialog::Register], (std::array<bool, 3>{true, true, true}));
    // Unlike Erase, whose outcome closes its dialog, a register read leaves the window open.
    QVERIFY(f.windows.closed.empty());
    QVERIFY(f.idle());
}

QTEST_GUILESS_MAIN(TestEraseRegister)
#include "tst_eraseregister.moc"
