// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// job-check FILE: reads the job, checks its file (present, the SHA-256 the
// job names), its fields (valid, within the chip, apart from each other
// and from the file's data unless the job says overwrites), that their
// numbers are not used up and that its lock holds (JobKeys.h), without a
// box. Says what the job would do, or
// every reason it cannot run; exit status 0 or 2.
int runJobCheck(const CliOptions &options, std::FILE *out, std::FILE *err);
