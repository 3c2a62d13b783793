// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// db-init URI [--station-role ROLE] [--reader NAME]: connects to the
// line's database as its administrator and creates its tables when they
// are missing (the version, the counters, the ranges issued, the log that
// keeps every line, the stations' heartbeats, the log's indexes), or adds
// what this version adds to tables of an earlier one; lets ROLE, which the
// stations connect as, read them, take numbers, add log lines and write
// heartbeats, and NAME, which the dashboard connects as, only read them;
// touching no box. A station creates nothing: it refuses a database
// without them.
int runDatabaseInit(const CliOptions &options, std::FILE *out, std::FILE *err);
