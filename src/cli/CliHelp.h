// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QCommandLineParser;

// The whole --help text's description part: commands, exit statuses.
QString cliDescription();

// Declares on `parser` what --help lists: the description, every option
// with its help text, --help, --version and the command.
void declareCliOptions(QCommandLineParser &parser);
