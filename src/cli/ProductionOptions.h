// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"
#include "cli/Refusal.h"

#include <optional>

class QCommandLineParser;

// The values of the options for production runs, read into `options`; each
// gives the refusal of a value that cannot be.

// --serial FIELD, with --serial-state FILE and --serial-end N.
std::optional<Refusal> readSerial(const QCommandLineParser &parser, CliOptions &options);
// --log FILE: a file, not standard output.
std::optional<Refusal> readLog(const QCommandLineParser &parser, CliOptions &options);
// --spool FILE: a file, not standard output; --db-wait SECONDS: 0 or more.
std::optional<Refusal> readSpool(const QCommandLineParser &parser, CliOptions &options);
// db-init's --station-role ROLE and --reader NAME: each a name.
std::optional<Refusal> readRoles(const QCommandLineParser &parser, CliOptions &options);
// --operator NAME: a name on one line.
std::optional<Refusal> readOperator(const QCommandLineParser &parser, CliOptions &options);
// --repeat and --repeat-count N.
std::optional<Refusal> readRepeat(const QCommandLineParser &parser, CliOptions &options);

// Once both are read: the log is not the serial numbers' state file.
std::optional<Refusal> logApartFromState(const CliOptions &options);
// Once the chip is known: the serial number's field lies within it.
std::optional<Refusal> serialFitsChip(const CliOptions &options);
