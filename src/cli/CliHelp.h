// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The whole --help text's description part: commands, exit statuses.
QString cliDescription();

// Declares on `parser` what --help lists: the description, every option
// with its help text, --help, --version and the command.
void declareCliOptions(QCommandLineParser &parser);

// The long name of every option the command line takes, --help and
// --version among them, in the order --help lists them.
QStringList cliOptionLongNames();
