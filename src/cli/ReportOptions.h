// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"
#include "cli/Refusal.h"

#include <QCommandLineParser>

#include <optional>

// --shift (with report and a station), and report's --since, --until,
// --chip-history, --csv, --table and --spool; refused with the reason when
// one cannot be read.
std::optional<Refusal> readReportOptions(const QCommandLineParser &parser, CliOptions &options);

// The tables report --csv prints, by --table's name.
const QStringList &reportTableNames();
