// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliCommands.h"

#include <QString>

#include <optional>

class QCommandLineParser;

// Which options go with which commands, which need another option and which
// contradict each other. The message of the first rule that the command
// line breaks, in the order of the rules; nothing when it keeps them all.
std::optional<QString> brokenOptionRule(const QCommandLineParser &parser, CliCommand command);
