// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// db-init URI: connects to the line's database and creates its tables when
// they are missing (the counters, the ranges issued, the log), touching no
// box; a run that finds them missing creates them too.
int runDatabaseInit(const CliOptions &options, std::FILE *out, std::FILE *err);
