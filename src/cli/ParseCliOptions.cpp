// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ParseCliOptions.h"

#include "cli/CliTexts.h"

#include "cli/CliHelp.h"
#include "cli/CliOptionNames.h"
#include "cli/JobOptions.h"
#include "cli/OptionRules.h"
#include "cli/ProductionOptions.h"
#include "cli/Refusal.h"
#include "cli/ReportOptions.h"
#include "cli/TargetOptions.h"

#include <algorithm>

namespace {
// A register value: 0..255, decimal, or hexadecimal after 0x.
std::optional<std::uint8_t> registerValue(const QString &text)
{
    bool ok = false;
    // The prefix is cut off before the conversion, so "0x1F" gives 31, while "1F" fails as decimal
    // and a bare "0x" fails as empty text. A leading zero does not change the base: "010" is 10.
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                 : text.toInt(&ok, 10);
    // ok is false for text that is no number and for one too large for an int. The range check
    // keeps the cast below from dropping bits: 256 would become 0.
    if (!ok || value < 0 || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// The command's FILE, VALUE or PATTERN.
std::optional<Refusal> readArgument(const QString &argument, CliOptions &options)
{
    // Reads through options.command, so readCommand calls this only after the command was found.
    switch (options.command->argument) {
    case CliCommandInfo::File:
        options.file = argument;
        break;
    case CliCommandInfo::Pattern:
        // May be empty: readCommand lets a PATTERN be left out.
        options.pattern = argument;
        break;
    case CliCommandInfo::Value: {
        const auto value = registerValue(argument);
        if (!value)
            return usageRefusal(
                cliText(CliText::UsageNotRegisterValue).arg(argument));
        options.registerValue = *value;
        break;
    }
    case CliCommandInfo::None:
        break;
    }
    return std::nullopt;
}

// The command and its argument, from the positional arguments.
std::optional<Refusal> readCommand(const QCommandLineParser &parser, CliOptions &options)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageRefusal(cliText(CliText::UsageNoCommand));
    options.command = findCliCommand(positional[0]);
    if (!options.command) {
        const QStringList nearest = nearestCommandNames(positional[0]);
        // Stays empty when no command name is near, so the refusal then carries no suggestion.
        const QString hint = nearest.isEmpty() ? QString()
                                               : cliText(CliText::UsageDidYouMean).arg(nearest.join(cliText(CliText::ListOr)));
        return usageRefusal(cliText(CliText::UsageUnknownCommand).arg(positional[0], hint));
    }
    const CliCommandInfo::Argument argument = options.command->argument;
    // Counts the command itself, so that positional[wanted] below is the first argument too many:
    // for a command without an argument that is positional[1].
    const int wanted = argument == CliCommandInfo::None ? 1 : 2;
    // A missing PATTERN is let through here, so only FILE and VALUE need a wording.
    if (positional.size() < wanted && argument != CliCommandInfo::Pattern)
        return usageRefusal(QStringLiteral("%1 needs %2").arg(positional[0], argument == CliCommandInfo::File
                                                                                 ? QStringLiteral("a FILE")
                                                                                 : QStringLiteral("a VALUE")));
    if (positional.size() > wanted)
        return usageRefusal(cliText(CliText::UsageUnexpected).arg(positional[wanted]));
    // value(1) gives an empty string when the command stands alone, where positional[1] would be
    // out of range.
    return readArgument(positional.value(1), options);
}

// The options that are on or off, and the values taken as given.
void readFlags(const QCommandLineParser &parser, CliOptions &options)
{
    using namespace CliOption;
    // Nothing is refused here. Combinations that do not go together are stored as given, and
    // checkOptionRules turns them down afterwards.
    options.sim = parser.isSet(Sim);
    options.simMemory = parser.value(SimMemory);
    // program verifies what it wrote unless told not to.
    options.verifyAfterProgram = options.command->command == CliCommand::Program && !parser.isSet(NoVerify);
    // With read, --verify asks for a second reading. With program it changes nothing here, as
    // verifying is already on unless --no-verify is given. The command is tested because the
    // option rules have not run yet.
    options.readTwice = options.command->command == CliCommand::Read && parser.isSet(Verify);
    options.onlyChanged = parser.isSet(OnlyChanged);
    options.merge = parser.isSet(Merge);
    options.pad = parser.isSet(Pad);
    // Can be empty although --backup is given; backupNamed looks for that case.
    options.backup = parser.value(Backup);
    options.json = parser.isSet(Json);
    options.allowLargerFile = parser.isSet(AllowLarger);
    options.allowEmpty = parser.isSet(AllowEmpty);
    options.ignoreChecksums = parser.isSet(IgnoreChecksums);
    options.progress = parser.isSet(Progress);
    options.quiet = parser.isSet(Quiet);
    options.verbose = parser.isSet(Verbose);
    options.quietBell = parser.isSet(QuietBell);
    options.jobKey = parser.value(Key);
    options.renumber = parser.isSet(Renumber);
}

std::optional<Refusal> checkOptionRules(const QCommandLineParser &parser, CliOptions &options)
{
    const std::optional<QString> broken = brokenOptionRule(parser, options.command->command);
    // The explicit optional is needed for the ?: to compile, since a plain Refusal and nullopt
    // have no common type.
    return broken ? std::optional(usageRefusal(*broken)) : std::nullopt;
}

// --format hex|bin.
std::optional<Refusal> readFormat(const QCommandLineParser &parser, CliOptions &options)
{
    // Without the option, hexFormat keeps the value it has in a new CliOptions.
    if (!parser.isSet(CliOption::Format))
        return std::nullopt;
    // Compared in lower case, so "HEX" is accepted, while the refusal quotes the value as it was
    // typed.
    const QString format = parser.value(CliOption::Format).toLower();
    if (format != QLatin1String("hex") && format != QLatin1String("bin"))
        return usageRefusal(
            cliText(CliText::UsageFormat).arg(parser.value(CliOption::Format)));
    options.hexFormat = format == QLatin1String("hex");
    return std::nullopt;
}

// --max-mismatches N: 0 or more.
std::optional<Refusal> readMaxMismatches(const QCommandLineParser &parser, CliOptions &options)
{
    if (!parser.isSet(CliOption::MaxMismatches))
        return std::nullopt;
    bool ok = false;
    const int count = parser.value(CliOption::MaxMismatches).toInt(&ok);
    // Zero is a valid limit. Text that is no number, or that does not fit an int, leaves ok false.
    if (!ok || count < 0)
        return usageRefusal(cliText(CliText::UsageMaxMismatches)
                                .arg(parser.value(CliOption::MaxMismatches)));
    options.maxMismatches = count;
    return std::nullopt;
}

// --backup with its FILE.
std::optional<Refusal> backupNamed(const QCommandLineParser &parser, CliOptions &options)
{
    if (parser.isSet(CliOption::Backup) && options.backup.isEmpty())
        return usageRefusal(cliText(CliText::UsageBackupNeedsFile));
    return std::nullopt;
}

// --backup FILE: a file to write, not standard output.
std::optional<Refusal> backupNotStandardOutput(const QCommandLineParser &, CliOptions &options)
{
    // Tested after checkOptionRules, so a --backup that does not go with the command is told that
    // first, and "-" is only named for a command that can take a backup.
    if (options.backup == QLatin1String("-"))
        return usageRefusal(
            cliText(CliText::UsageBackupNotStdout));
    return std::nullopt;
}

// The command line into `options`, check after check in this order; the
// first refusal ends it. An option that needs a value is told so before the
// rules of the options are checked.
std::optional<Refusal> readCommandLine(const QCommandLineParser &parser, CliOptions &options)
{
    // Has to come first: readFlags and checkOptionRules dereference options.command without a
    // test.
    if (std::optional<Refusal> refusal = readCommand(parser, options))
        return refusal;
    readFlags(parser, options);
    using Check = std::optional<Refusal> (*)(const QCommandLineParser &, CliOptions &);
    // Later checks use what earlier ones stored. The log is compared with the state files only
    // after readLog and readSerial, and serialFitsChip needs both the fields and the chip.
    // readSerial relies on checkOptionRules having refused field options without --serial. The
    // lambdas only adapt functions that take no parser to the common signature.
    const Check checks[] = {
        readFormat,
        readMaxMismatches,
        backupNamed,
        readLog,
        readSpool,
        readRoles,
        readOperator,
        readRepeat,
        checkOptionRules,
        readReportOptions,
        backupNotStandardOutput,
        readSerial,
        [](const QCommandLineParser &, CliOptions &options) { return logApartFromState(options); },
        readChip,
        readPorts,
        [](const QCommandLineParser &, CliOptions &options) { return serialFitsChip(options); },
    };
    for (Check check : checks) {
        if (std::optional<Refusal> refusal = check(parser, options))
            return refusal;
    }
    return std::nullopt;
}
} // namespace

std::optional<CliOptions> parseCliOptions(QCommandLineParser &parser, const QStringList &arguments, QString *error,
                                          QString *reason)
{
    // Takes the key when the caller passes no `reason`, so the code below writes it without a
    // test. `error` is written without one too, and must point to a string.
    QString ignored;
    if (!reason)
        reason = &ignored;
    *reason = QStringLiteral("usage");
    // Must precede parse, which reports options it has not been told of as errors.
    declareCliOptions(parser);
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Leaves before a command is looked for, as --help alone would otherwise be refused for
    // lacking one. The caller gets default options and must test the parser for these two before
    // using them.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version")))
        return CliOptions{};
    // --job: the job's command line, with the ports and counts given.
    JobFile job;
    QStringList expanded;
    std::optional<Refusal> refusal = expandJob(parser, arguments.value(0), &expanded, &job);
    // An empty list leaves the first parse in force. Otherwise the second parse replaces its
    // results, so that the checks below see the expanded line only.
    if (!refusal && !expanded.isEmpty() && !parser.parse(expanded))
        refusal = usageRefusal(parser.errorText());
    CliOptions options;
    // Copied before readCommandLine, so the checks already find the job's values in `options`. On
    // a refusal they are dropped along with it.
    options.job = job.path;
    options.jobSha256 = job.sha256;
    options.fileSha256 = job.fileSha256;
    options.product = job.product;
    if (!refusal)
        refusal = readCommandLine(parser, options);
    // Refusals of the job and of the command line meet here, and the refusal's own key replaces
    // the "usage" set at the start.
    if (refusal) {
        *error = refusal->message;
        *reason = refusal->reason;
        return std::nullopt;
    }
    return options;
}
