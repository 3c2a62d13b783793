// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangedBench.h"

#include "BenchRig.h"

#include "chips/ChipNames.h"
#include "boxes/Gang.h"
#include "cli/BoxTexts.h"
#include "sim/BoxOnPty.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Times a program run that writes only the pages where chip and image differ, and checks that it
// did so. The simulated chip is filled before its box starts, then a gang with a single job reads,
// programs and verifies it. imageByte is the common source for the chip's first contents, the
// programmer's image and the final comparison. A wrong report or a wrong byte on the chip ends the
// process.
constexpr int kPageSize = 128;

std::uint8_t imageByte(int address)
{
    return static_cast<std::uint8_t>((address * 13) ^ (address >> 8));
}
} // namespace

ChangedBenchResult changedBench(int changedPages)
{
    const ChipRow *chip = findChipByName(QStringLiteral("24C512")).row;
    const int size = chip->BufferSize;
    const int pages = size / kPageSize;

    SimulatedBox box;
    BoxOnPty pty{box};
    // The chip holds the image, except for one byte in each changed page,
    // the pages spread evenly over the chip.
    for (int a = 0; a < size; ++a)
        box.memory()[static_cast<std::size_t>(a)] = imageByte(a);
    // With 512 pages and 4 changes this picks pages 0, 128, 256 and 384. changedPages must not
    // exceed the page count: a page picked twice would have its XOR undone. Zero skips the loop,
    // and with it the division.
    for (int i = 0; i < changedPages; ++i) {
        const int page = static_cast<int>(static_cast<long>(i) * pages / changedPages);
        box.memory()[static_cast<std::size_t>(page * kPageSize + 5)] ^= 0x5A;
    }
    startSimulatedBox(pty, LineTiming{true, kPacedPageWriteMs});

    Gang gang(cliBoxSentences());
    BoxJob job;
    job.port = pty.path();
    job.chip = chip;
    job.command = QStringLiteral("program");
    job.steps = {BoxStep::ReadBefore, BoxStep::ProgramChanged, BoxStep::VerifyWritten};
    Image &image = gang.add(job).programmer().image().BinCode;
    for (int a = 0; a < kImageSize; ++a)
        image[static_cast<std::size_t>(a)] = a < size ? imageByte(a) : 0xFF;
    gang.run();

    // One job was added, so there is one report to take.
    const BoxReport report = gang.reports().front();
    if (report.result != BoxResult::Ok || report.pagesWritten != changedPages) {
        std::fprintf(stderr, "zazovod-bench: changed-only run ended with %s, %d pages written of %d changed\n",
                     qPrintable(report.messages.join(QStringLiteral(" / "))), report.pagesWritten, changedPages);
        std::exit(1);
    }
    // Reads the chip's memory itself, so the result does not rest on the report alone.
    for (int a = 0; a < size; ++a) {
        if (box.memory()[static_cast<std::size_t>(a)] != imageByte(a)) {
            std::fprintf(stderr, "zazovod-bench: the chip differs from the image at 0x%04X after the run\n", a);
            std::exit(1);
        }
    }

    ChangedBenchResult result{};
    result.seconds = std::chrono::duration<double>(report.ended - report.started).count();
    // For 65536 bytes this is about 22.2 s for Program and 34.1 s for Verify, 56.3 s together.
    result.naiveLimit = wireLimitSeconds(BenchOperation::Program, size, kPacedPageWriteMs)
                        + wireLimitSeconds(BenchOperation::Verify, size, kPacedPageWriteMs);
    result.pagesWritten = report.pagesWritten;
    return result;
}
