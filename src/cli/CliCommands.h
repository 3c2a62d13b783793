// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/BoxJob.h"

#include <QString>
#include <QStringList>

#include <vector>

// The commands of zazovod-cli, in the order the help lists them.
enum class CliCommand { Read, Program, Verify, Blank, Erase, RegRead, RegWrite, Chips, Ports, JobCheck, JobLock, DbInit, Report };

struct CliCommandInfo {
    CliCommand command;
    const char *name;
    enum Argument { None, File, Value, Pattern /* optional */ } argument;
    bool onChip;             // runs on the boxes, needs --chip
    std::vector<BoxStep> steps;
};

const std::vector<CliCommandInfo> &cliCommands();

// Other names for commands, as users of other programmers type them.
struct CliCommandAlias {
    const char *alias;
    CliCommand command;
};

const std::vector<CliCommandAlias> &cliCommandAliases();

// The command of a name or an alias; null when there is none.
const CliCommandInfo *findCliCommand(const QString &name);

// The command names and aliases nearest to `typed` in any letter case,
// within two typing slips of it (one for a name of four letters or fewer).
QStringList nearestCommandNames(const QString &typed);
