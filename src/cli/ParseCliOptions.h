// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// Declares the options on `parser` (with --help and --version) and reads
// `arguments` (the program name first). Nothing, with a reason, for a
// command line that cannot run; the caller shows help itself when asked for.
// `reason` gets a stable key for the refusal (JsonKeys.inc): "bad-value", "unknown-chip" or
// "serial-refused".
std::optional<CliOptions> parseCliOptions(QCommandLineParser &parser, const QStringList &arguments, QString *error,
                                          QString *reason = nullptr);
