// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"
#include "cli/Refusal.h"

#include <QString>

#include <optional>

class QCommandLineParser;

// What a command that runs on a chip runs on, read into `options`: nothing
// to read for the listings.

// --chip NAME: a chip of the catalogue that has what the command needs.
std::optional<Refusal> readChip(const QCommandLineParser &parser, CliOptions &options);
// --port PORT, each once (the port chosen last in the window without one).
std::optional<Refusal> readPorts(const QCommandLineParser &parser, CliOptions &options);

// What a part larger than any chip of its family here is told, with the
// largest that is: "it is larger than any chip here; the largest supported
// of its family is 24C512".
QString largerThanAnyText(const QString &largest);
