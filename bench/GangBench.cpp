// SPDX-License-Identifier: GPL-3.0-or-later
#include "GangBench.h"

#include "BenchRig.h"

#include "chips/ChipNames.h"
#include "boxes/Gang.h"
#include "cli/BoxTexts.h"
#include "sim/BoxOnPty.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Compares programming and verifying on one box with the same work on several boxes at once.
// runGang starts a paced simulated box for each job, lets one Gang run them all and returns the
// span over their reports; a box that fails ends the process. Each PacedBox is held by pointer,
// since its pty refers to the box beside it and must not move when the list grows.
struct PacedBox {
    SimulatedBox box;
    BoxOnPty pty{box};
};

// Seconds from the first box's start to the last box's end, after the
// ports have opened and settled.
double runGang(int boxes)
{
    // Declared before the gang, so the simulated boxes are still there when the gang is destroyed.
    std::vector<std::unique_ptr<PacedBox>> sims;
    Gang gang(cliBoxSentences());
    const ChipRow *chip = findChipByName(QStringLiteral("24C256")).row;
    for (int i = 0; i < boxes; ++i) {
        auto sim = std::make_unique<PacedBox>();
        startSimulatedBox(sim->pty, LineTiming{true, kPacedPageWriteMs});
        BoxJob job;
        job.port = sim->pty.path();
        job.chip = chip;
        job.command = QStringLiteral("program");
        job.steps = {BoxStep::Program, BoxStep::Verify};
        Image &image = gang.add(job).programmer().image().BinCode;
        // Adding i gives each box an image of its own.
        for (int a = 0; a < kImageSize; ++a)
            image[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>((a * 7 + i) ^ (a >> 8));
        sims.push_back(std::move(sim));
    }
    gang.run();
    const std::vector<BoxReport> reports = gang.reports();
    for (const BoxReport &r : reports) {
        if (r.result != BoxResult::Ok) {
            std::fprintf(stderr, "zazovod-bench: gang box %s ended with %s\n", qPrintable(r.port),
                         qPrintable(r.messages.join(QStringLiteral(" / "))));
            std::exit(1);
        }
    }
    return reportsSpanSeconds(reports);
}
} // namespace

GangBenchResult gangBench(int boxes)
{
    GangBenchResult result{};
    result.boxes = boxes;
    result.oneBox = runGang(1);
    result.manyBoxes = runGang(boxes);
    const int size = findChipByName(QStringLiteral("24C256")).row->BufferSize;
    result.wireLimit = wireLimitSeconds(BenchOperation::Program, size, kPacedPageWriteMs)
                       + wireLimitSeconds(BenchOperation::Verify, size, kPacedPageWriteMs);
    return result;
}
