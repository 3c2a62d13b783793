// SPDX-License-Identifier: GPL-3.0-or-later
#include "PatchBench.h"

#include "BenchRig.h"

#include "chips/PagePlan.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {
// Times patching four bytes into a full chip: read the touched pages, merge the patch into them,
// write them and read them back. One BenchRig serves all runs, and each step runs to its end
// before the next begins. Every run must use exactly the exchanges that the wire limit is worked
// out from, and must leave the rest of the chip as it was; otherwise the process ends.
constexpr int kPatchAt = 0x1234;
constexpr std::array<std::uint8_t, 4> kPatch{0xDE, 0xAD, 0xBE, 0xEF};

// What the chip holds before each run; none of it is the patch's bytes
// where the patch goes.
std::uint8_t chipByte(int address)
{
    return static_cast<std::uint8_t>(((address * 29) ^ (address >> 8)) % 251);
}

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "zazovod-bench: patch: %s\n", qPrintable(why));
    std::exit(1);
}
} // namespace

PatchBenchResult patchBench(int runs)
{
    BenchRig rig("A24C512", LineTiming{true, kPacedPageWriteMs}, false);
    Programmer &programmer = rig.programmer();
    const int size = rig.bufferSize();
    std::vector<bool> defined(static_cast<std::size_t>(size), false);
    for (std::size_t i = 0; i < kPatch.size(); ++i)
        defined[kPatchAt + i] = true;
    // The patch is widened to whole pages, and those to the 8-byte blocks in them, because the
    // chip is written by page but read by block.
    const std::vector<std::int32_t> pages = touchedPages(defined, programmer.chip());
    const std::vector<std::int32_t> blocks = blocksOfPages(pages, programmer.chip());
    const int pageCount = static_cast<int>(pages.size());
    const int blockCount = static_cast<int>(blocks.size());
    // Each page: a page request and its 16 data packs; one closing request.
    const int exchangesExpected = 2 * blockCount + pageCount * 17 + 1;

    PatchBenchResult result{};
    result.runs = runs;
    result.exchanges = exchangesExpected;
    result.wireLimit =
        blockWireSeconds(2 * blockCount) + pagesWireSeconds(pageCount, pageCount * 16, kPacedPageWriteMs);
    for (int run = 0; run < runs; ++run) {
        // Puts the old contents back before the timer starts; without this, later runs would find
        // the patch already on the chip.
        rig.withBox([size](SimulatedBox &box) {
            for (int a = 0; a < size; ++a)
                box.memory()[static_cast<std::size_t>(a)] = chipByte(a);
            return 0;
        });
        QElapsedTimer timer;
        timer.start();
        const BenchResult read = rig.runStep(QStringLiteral("patch: read of the touched page"),
                                             [&](Programmer &p) { p.startReadBlocks(blocks); });
        // The file's bytes, and the chip's own around them in the page read.
        Image &image = programmer.image().BinCode;
        const Image &onChip = programmer.image().ShadowCode;
        // The write sends whole pages, so the bytes around the patch must first be taken from what
        // was just read, or it would overwrite them with the rig's own pattern. Block 582 covers
        // 4656 to 4663: its first four bytes come from the chip, its last four, from 0x1234 (4660)
        // on, from the patch.
        for (std::int32_t block : blocks) {
            for (int k = 0; k < 8; ++k) {
                const std::size_t at = static_cast<std::size_t>(block) * 8 + static_cast<std::size_t>(k);
                image[at] = defined[at] ? kPatch[at - kPatchAt] : onChip[at];
            }
        }
        const BenchResult write = rig.runStep(QStringLiteral("patch: write of the page"),
                                              [&](Programmer &p) { p.startProgramPages(pages); });
        const BenchResult verify = rig.runStep(QStringLiteral("patch: read-back of the page"),
                                               [&](Programmer &p) { p.startVerifyBlocks(blocks); });
        // Covers the three steps and the merge between them, but not the check of the chip below.
        const double seconds = timer.nsecsElapsed() / 1e9;

        const int exchanges = read.exchanges + write.exchanges + verify.exchanges;
        if (exchanges != exchangesExpected)
            fail(QStringLiteral("%1 exchanges, the wire time counts %2").arg(exchanges).arg(exchangesExpected));
        // Goes over the whole chip, not just the patched page, and gives the first wrong address,
        // or -1 if there is none.
        const int wrong = rig.withBox([size](SimulatedBox &box) {
            for (int a = 0; a < size; ++a) {
                const bool patched = a >= kPatchAt && a < kPatchAt + static_cast<int>(kPatch.size());
                const std::uint8_t want = patched ? kPatch[static_cast<std::size_t>(a - kPatchAt)] : chipByte(a);
                if (box.memory()[static_cast<std::size_t>(a)] != want)
                    return a;
            }
            return -1;
        });
        if (wrong >= 0)
            fail(QStringLiteral("the chip differs from the patched chip at 0x%1").arg(wrong, 4, 16, QLatin1Char('0')));
        result.best = run == 0 ? seconds : std::min(result.best, seconds);
        result.worst = std::max(result.worst, seconds);
    }
    return result;
}
