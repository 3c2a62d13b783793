// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ChipPrompt.h"
#include "cli/CliOptions.h"
#include "cli/Refusal.h"
#include "boxes/RunPlanner.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

// What a command on the chip needs ready before any port opens: everything
// in it that can be refused has been checked.
struct RunPlan {
    PlannedRun run;                     // the input, the files, the fields' numbers, the log
    // What each box's report warns of the file: a raw binary file not as
    // large as the chip, HEX records that give an address two bytes.
    std::vector<ReportRemark> fileWarnings;
    std::unique_ptr<ChipPrompt> prompt; // --repeat: asks for the next chip on `err`
};

// The plan of a command on the chip, checked in the order of boxes'
// planRun, then the terminal for --repeat. A log's torn last line that
// was mended is said on `err` as soon as the log opens.
// Nothing, with the refusal, at the first that fails.
std::optional<RunPlan> planRun(const CliOptions &options, std::FILE *err, Refusal *refusal);

// The checks of planRun that need no port, the terminal or the log: the
// input file (and the SHA-256 a job names), its load, a patch, its size,
// the fields and their numbers. For job-check.
std::optional<RunPlan> checkRunPlan(const CliOptions &options, Refusal *refusal);
