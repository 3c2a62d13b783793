// SPDX-License-Identifier: GPL-3.0-or-later
// The Programmer hands every block reply of Read, Verify and Blank check to
// a listener before the engine takes it, numbered as the engine counts.

#include "ProgrammerFixture.h"

#include <QTest>

#include <numeric>

class TestBlockReplies : public QObject {
    Q_OBJECT
private slots:
    void listenerSeesEveryBlockInOrder_data();
    void listenerSeesEveryBlockInOrder();
    void errorReplyReachesTheListenerAsReceived();
};

namespace {
enum class Start { Read, Verify, BlankCheck };

struct Heard {
    std::vector<std::int32_t> blocks;
    std::vector<std::uint8_t> data; // bytes 1..8 of each reply, in order
    std::vector<int> counts;
};

// Records what the listener hears into `heard`.
void listen(ProgrammerFixture &f, Heard &heard)
{
    // The lambda keeps a reference to `heard`, so the caller's Heard must stay alive for as long
    // as replies can arrive.
    f.programmer.setBlockReplyListener([&heard](std::int32_t block, const std::uint8_t *reply, int count) {
        heard.blocks.push_back(block);
        heard.counts.push_back(count);
        // A reply shorter than nine bytes does not hold all of bytes 1..8, and reading them would
        // run past its end. Such a reply still adds its number and its count.
        if (count >= 9)
            heard.data.insert(heard.data.end(), reply + 1, reply + 9);
    });
}
} // namespace

Q_DECLARE_METATYPE(Start)

void TestBlockReplies::listenerSeesEveryBlockInOrder_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QByteArray>("chipItem");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("readAgain"); // the first blocks, heard again after the pass
    QTest::newRow("Read 24C02") << Start::Read << QByteArray("A24C02") << 32 << 0;
    // The blank image differs from every block: each is read again.
    QTest::newRow("Verify 93C46x16") << Start::Verify << QByteArray("B93C46B") << 16 << 16;
    QTest::newRow("Blank check 93C06, a last block past the end") << Start::BlankCheck << QByteArray("B93C06A") << 2
                                                                  << 0;
}

void TestBlockReplies::listenerSeesEveryBlockInOrder()
{
    QFETCH(Start, start);
    QFETCH(QByteArray, chipItem);
    QFETCH(int, blocks);
    QFETCH(int, readAgain);
    ProgrammerFixture f(chipItem.constData());
    for (std::size_t i = 0; i < 1024; ++i)
        f.box.chip[i] = std::uint8_t(i * 5 + 1);
    Heard heard;
    listen(f, heard);
    switch (start) {
    case Start::Read: f.programmer.startRead(); break;
    case Start::Verify: f.programmer.startVerify(); break;
    case Start::BlankCheck: f.programmer.startBlankCheck(); break;
    }
    f.run();
    QVERIFY(f.idle());
    std::vector<std::int32_t> expected(static_cast<std::size_t>(blocks + readAgain));
    std::iota(expected.begin(), expected.begin() + blocks, 0);
    std::iota(expected.begin() + blocks, expected.end(), 0);
    QCOMPARE(heard.blocks, expected);
    QCOMPARE(heard.counts, std::vector<int>(expected.size(), 12));
    const auto pass = heard.data.begin() + 8 * blocks;
    QVERIFY(std::equal(heard.data.begin(), pass, f.box.chip.begin()));
    QVERIFY(std::equal(pass, heard.data.end(), f.box.chip.begin()));
}

void TestBlockReplies::errorReplyReachesTheListenerAsReceived()
{
    ProgrammerFixture f("A24C02");
    f.box.overrides[3] = {13};
    Heard heard;
    listen(f, heard);
    f.programmer.startVerify();
    f.run();
    QCOMPARE(heard.blocks, (std::vector<std::int32_t>{0, 1, 2, 3}));
    QCOMPARE(heard.counts, (std::vector<int>{12, 12, 12, 1}));
    QCOMPARE(heard.data.size(), std::size_t(24));
}

QTEST_GUILESS_MAIN(TestBlockReplies)
#include "tst_blockreplies.moc"
