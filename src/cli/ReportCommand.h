// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// zazovod-cli report: the chips of a log (--log FILE|URI, or --job's log)
// counted, as text, one CSV table (--csv) or JSON (--json). It reads only:
// no lock a station waits for, nothing written.
int runReport(const CliOptions &options, std::FILE *out, std::FILE *err);
