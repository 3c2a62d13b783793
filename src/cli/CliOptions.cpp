// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

// Hands the command's own step list and the switches that alter it to boxSteps; `command` must be
// set.
std::vector<BoxStep> CliOptions::steps(bool patch) const
{
    // The values go by position and most are bools, so two that are swapped still compile; keep
    // them in the order boxSteps expects.
    return boxSteps({command->steps, command->command == CliCommand::Program,
                     command->command == CliCommand::Verify, patch, onlyChanged, !backup.isEmpty(),
                     verifyAfterProgram, readTwice});
}
