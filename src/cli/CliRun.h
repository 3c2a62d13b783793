// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// Runs a command line that makes sense: the listings, or the chip command on
// every box at once, then the report. Every file and port is checked before
// the first box starts. Returns the exit status.
int runCli(const CliOptions &options, std::FILE *out = stdout, std::FILE *err = stderr);
