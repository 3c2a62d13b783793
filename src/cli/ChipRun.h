// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"
#include "cli/RunPlan.h"

#include <cstdio>

// Runs a command on the chip whose plan stands, on every box at once (chip
// after chip in station mode), then prints the report: on `out`, or on
// `err` when standard output holds what was read. Returns the exit status.
int runChips(const CliOptions &options, RunPlan &plan, std::FILE *out, std::FILE *err);
