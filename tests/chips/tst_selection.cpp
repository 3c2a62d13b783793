// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerFixture.h"

#include <QTest>

// The chip catalogue and what choosing a chip does.
class TestSelection : public QObject {
    Q_OBJECT
private slots:
    void catalogueHasFortyOneChipsAndItsSeparators();
    void selection_data();
    void selection();
    void namedHandlersSelectTheirRows();
    void i2cAfterMicroWireKeepsAddrBits();
    void selectionLeavesTheImageAndOtherCommands();
};

// Walks the rows once, counting chips and collecting separators in order, so a moved separator
// fails as surely as a lost one.
void TestSelection::catalogueHasFortyOneChipsAndItsSeparators()
{
    QStringList layout;
    int chips = 0;
    for (const ChipRow &row : chipCatalogue()) {
        if (row.isSeparator())
            layout << QString::fromLatin1(row.item);
        else
            ++chips;
    }
    QCOMPARE(chips, 41);
    QCOMPARE(layout, (QStringList{"N33", "N20", "N23", "N22"}));
    const auto rows = chipCatalogue();
    // N33 is the first separator and sits at index 11, so eleven chips precede it; the rows after
    // it and at the end pin the order further.
    QCOMPARE(QString::fromLatin1(rows[11].item), QStringLiteral("N33"));
    QCOMPARE(QString::fromLatin1(rows[12].item), QStringLiteral("A24C01B"));
    QCOMPARE(QString::fromLatin1(rows.back().item), QStringLiteral("Cx5045"));
}

// Each row holds the chip's parameters and the exact texts shown for it. Sizes are in bytes
// whatever the organisation: 93C57 x16 has 128 words, hence 256. In the panel text 512 stays a
// plain number and 1024 becomes 1K.
void TestSelection::selection_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("addrBits");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<bool>("reg");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("label");
    QTest::newRow("24C01") << "A24C01" << 128 << 2 << 4 << 0 << false << false << "\u3000缓冲区大小:128"
                           << "当前芯片：24C01---128";
    QTest::newRow("24C08") << "A24C08" << 1024 << 2 << 0 << 0 << false << false << "\u3000缓冲区大小:1K"
                           << "当前芯片：24C08----1K";
    QTest::newRow("24C512") << "A24C512" << 65536 << 2 << 2 << 0 << false << false << "\u3000缓冲区大小:64K"
                            << "当前芯片：24C512---64K";
    QTest::newRow("93C06 x8") << "B93C06A" << 12 << 3 << 0 << 7 << true << false << "\u3000缓冲区大小:12"
                              << "当前芯片：93C06---12x8";
    QTest::newRow("93C57 x16") << "B93C57B" << 256 << 3 << 2 << 7 << true << false << "\u3000缓冲区大小:256"
                               << "当前芯片：93C57---128X16";
    QTest::newRow("93CS46") << "B93CS46C" << 128 << 3 << 2 << 6 << false << false << "\u3000缓冲区大小:128"
                            << "当前芯片：93CS46---64x16";
    QTest::newRow("25010") << "C25010" << 128 << 5 << 0 << 0 << false << true << "\u3000缓冲区大小:128"
                           << "当前芯片：25010---128x8";
    QTest::newRow("x5045") << "Cx5045" << 512 << 5 << 0 << 0 << false << true << "\u3000缓冲区大小:512"
                           << "当前芯片：x5045---512x8";
}

void TestSelection::selection()
{
    QFETCH(QString, item);
    QFETCH(int, size);
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(int, addrBits);
    QFETCH(bool, erase);
    QFETCH(bool, reg);
    QFETCH(QString, panel);
    QFETCH(QString, label);
    // Built by hand so that the log holds nothing but this one selection. The order of declaration
    // matters: events refers to windows, and the programmer to port, clock and events.
    LinkState state;
    FakeSerialPort port;
    FakeLinkClock clock;
    RecordingWindows windows;
    RecordingEvents events(windows);
    Programmer p(port, clock, events);
    chooseChip(p, windows, *findChip(qPrintable(item)));
    QCOMPARE(p.chip().BufferSize, size);
    // The casts give both sides of QCOMPARE the same type and make a failure print numbers.
    QCOMPARE(int(p.chip().ChipType), type);
    QCOMPARE(int(p.chip().ChipMode), mode);
    QCOMPARE(int(p.chip().AddrBits), addrBits);
    // The whole log is compared, so an extra, missing or reordered window call fails. A bool is
    // written as 1 or 0: 93C06 x8 expects "command Erase 1" and "command Register 0".
    QCOMPARE(windows.log, (QStringList{"redraw", "status 0 " + panel, QStringLiteral("command Erase %1").arg(erase),
                                       QStringLiteral("command Register %1").arg(reg), "label " + label}));
}

void TestSelection::namedHandlersSelectTheirRows()
{
    // One programmer passes through three chip families, so a value left over from the previous
    // choice would show.
    ProgrammerFixture f;
    f.select("B93C06A");
    QCOMPARE(f.programmer.chip().BufferSize, 12);
    f.select("C25256");
    QCOMPARE(f.programmer.chip().BufferSize, 32768);
    QCOMPARE(f.windows.chipLabel, QStringLiteral("当前芯片：25256---32Kx8"));
    f.select("A24C01");
    QCOMPARE(int(f.programmer.chip().ChipMode), 4);
}

void TestSelection::i2cAfterMicroWireKeepsAddrBits()
{
    ProgrammerFixture f("B93C76B");
    QCOMPARE(int(f.programmer.chip().AddrBits), 10);
    f.select("A24C64");
    // Choosing an I2C chip leaves AddrBits as it was, here 10 from the 93C76. The I2C rows of
    // selection_data expect 0 because they start with a new programmer.
    QCOMPARE(int(f.programmer.chip().AddrBits), 10);
    f.select("B93CS46C");
    // Erase is switched off for the 93CS46 and on again for the 93C46, so a selection has to set
    // the command both ways.
    QVERIFY(!f.windows.commands[Command::Erase]);
    f.select("B93C46A");
    QVERIFY(f.windows.commands[Command::Erase]);
}

void TestSelection::selectionLeavesTheImageAndOtherCommands()
{
    ProgrammerFixture f("A24C512");
    for (int i = 0; i < kImageSize; ++i)
        f.programmer.image().BinCode[std::size_t(i)] = std::uint8_t(i);
    const Image before = f.programmer.image().BinCode;
    const auto shadowBefore = f.programmer.image().ShadowCode;
    // Forgets the commands set while the fixture chose its first chip, so that only the two
    // selections below count.
    f.windows.commands.clear();
    // Goes to the smallest size and back: a selection that trimmed or cleared the buffer to the
    // chip's size would lose bytes here.
    f.select("A24C01");
    f.select("A24C512");
    QVERIFY(f.programmer.image().BinCode == before);
    QVERIFY(f.programmer.image().ShadowCode == shadowBefore);
    // Entries are kept by command, so two selections that set the same two commands leave two
    // entries, not four.
    QCOMPARE(f.windows.commands.size(), std::size_t(2)); // only N5 and N29
    // Choosing a chip sends nothing to the box.
    QVERIFY(f.port.writes.empty());
}

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
