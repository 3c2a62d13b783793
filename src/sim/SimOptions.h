// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/BoxFault.h"
#include "sim/BoxLine.h"

#include <QCommandLineParser>
#include <QString>

#include <optional>

// The simulator's command line.
struct SimOptions {
    QString linkPath;   // a symbolic link kept to the pseudo-terminal; empty: none
    QString memoryFile; // chip contents kept between runs; empty: none
    QString requestsFile; // a line appended for each request taken; empty: none
    LineTiming timing;
    BoxFault fault;
    int randomFaultPercent = 0; // chance of a harmless fault at each request
    int seed = 1;
    int replugAfterMs = 1000;   // how long an unplugged box stays away
};

// Declares the options on `parser` (with --help and --version) and reads
// `arguments` (the program name first). Nothing, with a reason, for a bad
// command line; the caller shows help itself when asked for.
std::optional<SimOptions> parseSimOptions(QCommandLineParser &parser, const QStringList &arguments, QString *error);
