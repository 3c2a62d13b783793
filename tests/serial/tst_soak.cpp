#include "ProgrammerOnPty.h"

#include <QTest>

#include <random>

// Three hundred whole operations in a row against the simulated box on its
// pseudo-terminal, unpaced, which now and then gives a reply one of the
// harmless faults (a pause inside it, surplus after it, noise or a stray
// byte around it, an acknowledgement twice, one byte at a time): every
// operation succeeds, and every image read equals the chip.
class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void threeHundredOperationsWithHarmlessFaults();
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
    f.sim.line().withBox([](SimulatedBox &box) { box.setRandomFaults(kFaultPercent, 20261216); });
    std::mt19937 random(7);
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
    struct Step {
        const char *chip;
        void (*start)(Programmer &);
        TextKey success;
        bool newImage; // programs a new random image
    };
    const Step round[] = {
        {"B93C56A", [](Programmer &p) { p.program().start(); }, TextKey::SWriteDone, true},
        {"B93C56A", [](Programmer &p) { p.blockRead().startVerify(); }, TextKey::SVerifyOk, false},
        {"B93C56A", [](Programmer &p) { p.eraseRegister().startErase(); }, TextKey::SEraseOk, false},
        {"B93C56A", [](Programmer &p) { p.blockRead().startBlankCheck(); }, TextKey::SChipBlank, false},
        {"B93C56A", [](Programmer &p) { p.program().start(); }, TextKey::SWriteDone, true},
        {"B93C56A", [](Programmer &p) { p.blockRead().startRead(); }, TextKey::SReadDone, false},
        {"C25010", [](Programmer &p) { p.eraseRegister().startRegisterWrite(); }, TextKey::SRegWriteOk, false},
        {"C25010", [](Programmer &p) { p.eraseRegister().startRegisterRead(); }, TextKey::SRegReadOk, false},
    };

    int done = 0;
    std::uint8_t status = 0;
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
            if (success == TextKey::SRegWriteOk) {
                status = std::uint8_t(random());
                for (int bit = 0; bit < 8; ++bit)
                    f.windows.registerBoxes[std::size_t(bit)] = (status >> bit) & 1;
            }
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
}

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
