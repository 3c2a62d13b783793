// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommands.h"

#include "chips/TypingDistance.h"

#include <algorithm>

// Holds the command line's vocabulary in two constant tables, commands and their aliases, and
// searches them. A typed name is first turned from alias to command name, then matched against the
// command table; nearestCommandNames() offers similar names from both tables.
const std::vector<CliCommandInfo> &cliCommands()
{
    // Static, because findCliCommand() hands out pointers into this vector: its rows must stay
    // where they are. Rows marked true carry a box step, rows marked false an empty list.
    static const std::vector<CliCommandInfo> commands{
        {CliCommand::Read, "read", CliCommandInfo::File, true, {BoxStep::Read}},
        {CliCommand::Program, "program", CliCommandInfo::File, true, {BoxStep::Program}},
        {CliCommand::Verify, "verify", CliCommandInfo::File, true, {BoxStep::Verify}},
        {CliCommand::Blank, "blank", CliCommandInfo::None, true, {BoxStep::BlankCheck}},
        {CliCommand::Erase, "erase", CliCommandInfo::None, true, {BoxStep::Erase}},
        {CliCommand::RegRead, "reg-read", CliCommandInfo::None, true, {BoxStep::RegRead}},
        {CliCommand::RegWrite, "reg-write", CliCommandInfo::Value, true, {BoxStep::RegWrite}},
        {CliCommand::Chips, "chips", CliCommandInfo::Pattern, false, {}},
        {CliCommand::Ports, "ports", CliCommandInfo::None, false, {}},
        {CliCommand::JobCheck, "job-check", CliCommandInfo::File, false, {}},
        {CliCommand::JobLock, "job-lock", CliCommandInfo::File, false, {}},
        {CliCommand::DbInit, "db-init", CliCommandInfo::File, false, {}},
        {CliCommand::Report, "report", CliCommandInfo::None, false, {}},
    };
    return commands;
}

const std::vector<CliCommandAlias> &cliCommandAliases()
{
    static const std::vector<CliCommandAlias> aliases{
        {"write", CliCommand::Program},
        {"dump", CliCommand::Read},
        {"check", CliCommand::Verify},
    };
    return aliases;
}

// Returns the matching row, owned by the table, or nullptr when nothing matches. The comparison is
// exact and case-sensitive, so "Read" is not found.
const CliCommandInfo *findCliCommand(const QString &name)
{
    QString canonical = name;
    for (const CliCommandAlias &alias : cliCommandAliases()) {
        // "dump" leads to CliCommand::Read, whose row gives "read". The search result is
        // dereferenced unchecked, so each alias must name a command that has a row in
        // cliCommands().
        if (name == QLatin1String(alias.alias))
            canonical = QLatin1String(std::ranges::find(cliCommands(), alias.command, &CliCommandInfo::command)->name);
    }
    for (const CliCommandInfo &info : cliCommands()) {
        if (canonical == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

QStringList nearestCommandNames(const QString &typed)
{
    QStringList names;
    for (const CliCommandInfo &info : cliCommands())
        names << QLatin1String(info.name);
    for (const CliCommandAlias &alias : cliCommandAliases())
        names << QLatin1String(alias.alias);
    return nearestNames(typed, names);
}
