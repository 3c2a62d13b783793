// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammerOnPty.h"

#include "support/TestSeed.h"

#include <QTest>

#include <functional>
#include <random>

// Whole operations in a row against the simulated box on its
// pseudo-terminal, unpaced, with each operation started the moment the one
// before has ended, while the box now and then gives a reply one of the
// harmless faults (a pause inside it, one byte at a time, and around a block
// reply noise in front or a second copy after it): every operation
// succeeds, every image read equals the chip, and no reply without a sum
// ever comes with other bytes, which the program would take as garbled.
class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void threeHundredOperationsWithHarmlessFaults();
    void programThenVerify_data();
    void programThenVerify();
};

namespace {
constexpr int kOperationCount = 304;
constexpr int kFaultPercent = 4;
constexpr int kChipSize = 256;
} // namespace

void TestSoak::threeHundredOperationsWithHarmlessFaults()
{
    ProgrammerOnPty f;
    QVERIFY(f.up(LineTiming{}, LineKind::Detect));
    const TestSeed seed(20261216);
    f.sim.line().withBox([&](SimulatedBox &box) { box.setRandomFaults(kFaultPercent, seed.value()); });
    std::mt19937 random(seed.value() * 7919u);
    Image &image = f.programmer.image().BinCode;
    auto randomImage = [&] {
        for (int i = 0; i < kChipSize; ++i)
            image[std::size_t(i)] = std::uint8_t(random());
    };
    auto chipEqualsImage = [&] {
        const SimulatedBox::Memory chip = f.chip();
        return std::equal(chip.begin(), chip.begin() + kChipSize, image.begin());
    };

    // One round: a MicroWire chip programmed, verified, erased, found
    // blank, programmed again and read back into a cleared image; then the
    // status register of an SPI chip written and read back.
    std::uint8_t status = 0; // what the register write writes
    struct Step {
        const char *chip;
        std::function<void(Programmer &)> start;
        TextKey success;
        bool newImage; // programs a new random image
    };
    const Step round[] = {
        {"B93C56A", [](Programmer &p) { p.startProgram(); }, TextKey::SWriteDone, true},
        {"B93C56A", [](Programmer &p) { p.startVerify(); }, TextKey::SVerifyOk, false},
        {"B93C56A", [](Programmer &p) { p.startErase(); }, TextKey::SEraseOk, false},
        {"B93C56A", [](Programmer &p) { p.startBlankCheck(); }, TextKey::SChipBlank, false},
        {"B93C56A", [](Programmer &p) { p.startProgram(); }, TextKey::SWriteDone, true},
        {"B93C56A", [](Programmer &p) { p.startRead(); }, TextKey::SReadDone, false},
        {"C25010", [&status](Programmer &p) { p.startRegisterWrite(status); }, TextKey::SRegWriteOk,
         false},
        {"C25010", [](Programmer &p) { p.startRegisterRead(); }, TextKey::SRegReadOk, false},
    };

    int done = 0;
    while (done < kOperationCount) {
        for (const Step &step : round) {
            f.select(step.chip);
            const TextKey success = step.success;
            if (step.newImage)
                randomImage();
            SimulatedBox::Memory expectedChip{};
            if (success == TextKey::SReadDone) {
                expectedChip = f.chip();
                image.fill(0);
            }
            if (success == TextKey::SRegWriteOk)
                status = std::uint8_t(random());
            if (success == TextKey::SRegReadOk)
                f.windows.registerBoxes.fill(false);

            QVERIFY2(f.run(step.start), qPrintable(QStringLiteral("operation %1 gave no message").arg(done)));
            QCOMPARE(f.lastText(), Text(success));
            QVERIFY(f.linkIdle());
            if (success == TextKey::SWriteDone)
                QVERIFY(chipEqualsImage());
            if (success == TextKey::SReadDone)
                QVERIFY(std::equal(expectedChip.begin(), expectedChip.begin() + kChipSize, image.begin()));
            if (success == TextKey::SRegReadOk) {
                for (int bit = 0; bit < 8; ++bit)
                    QCOMPARE(f.windows.registerBoxes[std::size_t(bit)], bool((status >> bit) & 1));
            }
            ++done;
        }
    }
    const int faults = f.sim.line().withBox([](SimulatedBox &box) { return box.randomFaults(); });
    qInfo("%d operations, %d harmless faults on the way", done, faults);
    QVERIFY(faults >= done / 2);
    QCOMPARE(f.tap.crowdedReplies, 0);
}

void TestSoak::programThenVerify_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("rowSeed");
    QTest::addColumn<int>("rounds");
    QTest::newRow("24C02, a fault in ten requests") << "A24C02" << 10 << 1 << 8;
    QTest::newRow("93C56, a fault in five requests") << "B93C56A" << 20 << 2 << 6;
    QTest::newRow("25020, a fault in every other request") << "C25020" << 50 << 3 << 3;
    QTest::newRow("24C01, a fault in every request") << "A24C01" << 100 << 4 << 2;
}

void TestSoak::programThenVerify()
{
    // Program a new random image and verify it, again and again, with random
    // harmless faults: every Program and every Verify succeeds and leaves the
    // chip equal to the image.
    QFETCH(QString, chip);
    QFETCH(int, percent);
    QFETCH(int, rowSeed);
    QFETCH(int, rounds);
    const TestSeed seed{quint32(rowSeed)};
    ProgrammerOnPty f;
    QVERIFY(f.up(LineTiming{}, LineKind::Detect));
    f.select(qPrintable(chip));
    const int size = findChip(qPrintable(chip))->BufferSize;
    f.sim.line().withBox([&](SimulatedBox &box) { box.setRandomFaults(percent, seed.value()); });
    std::mt19937 random(seed.value() * 7919u);
    Image &image = f.programmer.image().BinCode;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < size; ++i)
            image[std::size_t(i)] = std::uint8_t(random());
        QVERIFY(f.run([](Programmer &p) { p.startProgram(); }));
        QCOMPARE(f.lastText(), Text(TextKey::SWriteDone));
        QVERIFY(f.run([](Programmer &p) { p.startVerify(); }));
        QCOMPARE(f.lastText(), Text(TextKey::SVerifyOk));
        QVERIFY(f.linkIdle());
        const SimulatedBox::Memory memory = f.chip();
        QVERIFY2(std::equal(memory.begin(), memory.begin() + size, image.begin()), qPrintable(QString::number(round)));
    }
    QCOMPARE(f.windows.messages.size(), std::size_t(2 * rounds));
    QCOMPARE(f.tap.crowdedReplies, 0);
    const int faults = f.sim.line().withBox([](SimulatedBox &box) { return box.randomFaults(); });
    qInfo("%s: %d rounds, %d harmless faults on the way", qPrintable(chip), rounds, faults);
    QVERIFY(faults > 0);
}

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
