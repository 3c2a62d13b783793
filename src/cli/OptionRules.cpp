// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OptionRules.h"

#include "cli/CliTexts.h"

#include "cli/CliOptionNames.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

namespace {
// One rule for an option that is given: it goes with these commands only
// (none listed: with any), it goes with another option only, or it cannot go
// with another option. `message` says why it is refused; empty: the rule
// says it itself. A rule with `when` holds only for those commands.
struct OptionRule {
    QString option;
    std::vector<CliCommand> goesWith = {};
    QString needs = {};
    QString contradicts = {};
    QString message = {};
    std::vector<CliCommand> when = {};
};

// The commands that run on the boxes but `except`.
std::vector<CliCommand> chipCommands(std::optional<CliCommand> except = std::nullopt)
{
    std::vector<CliCommand> commands;
    for (const CliCommandInfo &info : cliCommands()) {
        if (info.onChip && info.command != except)
            commands.push_back(info.command);
    }
    return commands;
}

const std::vector<OptionRule> &optionRules()
{
    using namespace CliOption;
    constexpr CliCommand read = CliCommand::Read, program = CliCommand::Program, verify = CliCommand::Verify,
                         erase = CliCommand::Erase, jobCheck = CliCommand::JobCheck, jobLock = CliCommand::JobLock,
                         report = CliCommand::Report;
    std::vector<CliCommand> logged = chipCommands();
    logged.push_back(report);
    const QString stationOnChip = cliText(CliText::UsageRepeatOnChip);
    const QString stationRead = cliText(CliText::UsageRepeatRead);
    const QString stationBackup =
        cliText(CliText::UsageRepeatBackup);
    static const std::vector<OptionRule> rules{
        // option        goes with                needs        contradicts   message
        {Format,          {read, program, verify}},
        {Quiet,           {},                      {},          Verbose},
        {Verify,          {program, read}},
        {NoVerify,        {program}},
        {Verify,          {},                      {},          NoVerify},
        {OnlyChanged,     {program}},
        {Merge,           {program}},
        {Pad,             {program, verify}},
        {Pad,             {},                      {},          Merge},
        {Backup,          {program, erase}},
        {AllowLarger,     {program, verify}},
        {AllowEmpty,      {program, verify}},
        {IgnoreChecksums, {program, verify}},
        {SimMemory,       {},                      Sim},
        {Serial,          {program}},
        {SerialState,     {},                      Serial},
        {SerialEnd,       {},                      Serial},
        {SerialOverwrites, {},                     Serial},
        {SerialWarn,      {},                      Serial},
        {Key,             {jobCheck, jobLock}},
        {Log,             logged},
        {Shift,           logged},
        {Since,           {report}},
        {Until,           {report}},
        {ChipHistory,     {report}},
        {Csv,             {report}},
        {Csv,             {},                      {},          Json},
        {Table,           {report}},
        {Table,           {},                      Csv},
        {Renumber,        {},                      Serial},
        {Operator,        chipCommands()},
        {Spool,           logged},
        // A station's spool keeps the lines of its log; report checks one.
        {Spool,           {},                      Log,         {},           {},           chipCommands()},
        {DbWait,          chipCommands()},
        {StationRole,     {CliCommand::DbInit}},
        {Reader,          {CliCommand::DbInit}},
        {Repeat,          {},                      {},          RepeatCount,
         cliText(CliText::UsageRepeatAndCount)},
        {Repeat,          chipCommands()},
        {RepeatCount,     chipCommands(),          {},          {},           stationOnChip},
        {Repeat,          chipCommands(read),      {},          {},           stationRead},
        {RepeatCount,     chipCommands(read),      {},          {},           stationRead},
        {Repeat,          {},                      {},          Backup,       stationBackup},
        {RepeatCount,     {},                      {},          Backup,       stationBackup},
    };
    return rules;
}

// "--format goes with read, program or verify only"; "the commands that
// run on a chip" stands for all of those.
QString goesWithText(const QString &option, const std::vector<CliCommand> &commands)
{
    if (commands == chipCommands())
        return cliText(CliText::UsageGoesWithChipCommands).arg(option);
    QStringList names;
    for (CliCommand command : commands)
        names << QLatin1String(std::ranges::find(cliCommands(), command, &CliCommandInfo::command)->name);
    const QString last = names.takeLast();
    const QString listed = names.isEmpty() ? last : names.join(cliText(CliText::ListComma)) + cliText(CliText::ListOr) + last;
    return cliText(CliText::UsageGoesWithOnly).arg(option, listed);
}

// What a command line that breaks `rule` (its option given) is told; nothing
// when it keeps the rule.
std::optional<QString> breach(const OptionRule &rule, const QCommandLineParser &parser, CliCommand command)
{
    if (!rule.goesWith.empty() && std::ranges::find(rule.goesWith, command) == rule.goesWith.end())
        return goesWithText(rule.option, rule.goesWith);
    if (!rule.needs.isEmpty() && !parser.isSet(rule.needs))
        return cliText(CliText::UsageGoesWithOption).arg(rule.option, rule.needs);
    if (!rule.contradicts.isEmpty() && parser.isSet(rule.contradicts))
        return cliText(CliText::UsageContradict).arg(rule.option, rule.contradicts);
    return std::nullopt;
}
} // namespace

std::optional<QString> brokenOptionRule(const QCommandLineParser &parser, CliCommand command)
{
    for (const OptionRule &rule : optionRules()) {
        if (!parser.isSet(rule.option) || (!rule.when.empty() && std::ranges::find(rule.when, command) == rule.when.end()))
            continue;
        if (const std::optional<QString> broken = breach(rule, parser, command))
            return rule.message.isEmpty() ? *broken : rule.message;
    }
    return std::nullopt;
}
