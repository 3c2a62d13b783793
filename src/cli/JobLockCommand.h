// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// job-lock JOB: writes into the job file JOB a lock under the key of --key
// (or of the setting JobKey), so that it runs only as it is now, checked
// with the same key; a lock it had is replaced. The job must read as a
// job; the key must be outside its folder and open to its owner only. The
// job file is replaced whole (its members in the order of their names) and
// synced. Exit status 0, or 2 with the reason.
int runJobLock(const CliOptions &options, std::FILE *out, std::FILE *err);
