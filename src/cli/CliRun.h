#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// Runs a command line that makes sense: the listings, or the chip command on
// every box at once, then the report. Returns the exit status.
int runCli(const CliOptions &options, std::FILE *out = stdout, std::FILE *err = stderr);

// The file a box of several writes for `read FILE`: the port's name (a
// device path's file name) before the extension, "dump-COM2.hex".
QString fileForBox(const QString &file, const QString &port);
