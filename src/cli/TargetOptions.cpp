// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TargetOptions.h"

#include "chips/ChipNames.h"
#include "cli/CliOptionNames.h"
#include "cli/CliTexts.h"
#include "core/ProgramSettings.h"

#include <QCommandLineParser>

namespace {
// The refusal of a chip name that fits nothing, with the names nearest it.
QString unknownChip(const QString &name, const QStringList &suggestions)
{
    // All names but the last are joined by commas and the last follows the "or" text: three names
    // read as A, B or C, and a single name stands alone. An empty list gives empty text here,
    // which is then not used.
    QString nearest = suggestions.mid(0, suggestions.size() - 1).join(cliText(CliText::ListComma));
    if (!nearest.isEmpty())
        nearest += cliText(CliText::ListOr);
    nearest += suggestions.value(suggestions.size() - 1);
    return suggestions.isEmpty()
               ? cliText(CliText::UsageUnknownChip).arg(name)
               : cliText(CliText::UsageUnknownChipNearest)
                     .arg(name, nearest);
}

// The chip has the erase or the status register that the command needs.
std::optional<Refusal> chipHasCommand(const CliOptions &options)
{
    const CliCommand command = options.command->command;
    if (command == CliCommand::Erase && !options.chip->erase)
        return refusalFor(RefusalReason::EraseNotSupported, cliText(CliText::NoEraseCommand).arg(chipName(*options.chip)));
    if ((command == CliCommand::RegRead || command == CliCommand::RegWrite) && !options.chip->reg)
        return refusalFor(RefusalReason::NoRegister, 
            cliText(CliText::UsageNoRegister).arg(chipName(*options.chip)));
    return std::nullopt;
}
// The refusal of a command without --chip; with avrdude's and minipro's
// habit of giving the part with -p, that -p is the port here.
QString chipMissing(const QCommandLineParser &parser, const QString &command)
{
    for (const QString &port : parser.values(CliOption::Port)) {
        const ChipLookup chip = findChipByName(port);
        if (chip.row || !chip.candidates.isEmpty() || !chip.largerThan.isEmpty())
            return cliText(CliText::UsageNeedsChipNotPort).arg(command, port);
    }
    return cliText(CliText::UsageNeedsChip).arg(command);
}
// The port the window chose last, read from the settings file, which
// anything may have written into: a value no port name or device path can
// be is refused with its start and length, not echoed in every line.
std::optional<Refusal> storedPortUnlikely(const QString &stored)
{
    constexpr qsizetype kLongestPath = 4096; // PATH_MAX of Linux
    constexpr qsizetype kShown = 40;
    if (stored.size() <= kLongestPath)
        return std::nullopt;
    return usageRefusal(cliText(CliText::UsageStoredPortTooLong)
                            .arg(openProgramSettings()->fileName(), stored.left(kShown))
                            .arg(stored.size()));
}
} // namespace

QString largerThanAnyText(const QString &largest)
{
    return cliText(CliText::UsageLargerThanAny).arg(largest);
}

std::optional<Refusal> readChip(const QCommandLineParser &parser, CliOptions &options)
{
    if (!options.command->onChip)
        return std::nullopt;
    if (!parser.isSet(CliOption::Chip))
        return refusalFor(RefusalReason::MissingArgument, chipMissing(parser, QLatin1String(options.command->name)));
    const QString name = parser.value(CliOption::Chip);
    const ChipLookup chip = findChipByName(name);
    if (!chip.row && !chip.candidates.isEmpty())
        return refusalFor(RefusalReason::ChipAmbiguous, QStringLiteral("chip \"%1\" comes in more than one organisation: %2")
                                .arg(name, chip.candidates.join(cliText(CliText::ListComma))));
    if (!chip.row && !chip.largerThan.isEmpty())
        return Refusal{QStringLiteral("unknown-chip"), cliText(CliText::UsageUnknownChipLarger).arg(name, largerThanAnyText(chip.largerThan))};
    if (!chip.row)
        return Refusal{QStringLiteral("unknown-chip"), unknownChip(name, chip.suggestions)};
    options.chip = chip.row;
    return chipHasCommand(options);
}

std::optional<Refusal> readPorts(const QCommandLineParser &parser, CliOptions &options)
{
    options.ports = parser.values(CliOption::Port);
    if (!options.command->onChip)
        return std::nullopt;
    if (options.ports.isEmpty()) {
        const QString stored = options.sim ? QStringLiteral("COM1") : readStoredPortName();
        if (std::optional<Refusal> refusal = storedPortUnlikely(stored))
            return refusal;
        options.ports << stored;
    }
    if (options.ports.removeDuplicates() > 0)
        return refusalFor(RefusalReason::PortTwice, cliText(CliText::UsagePortTwice));
    if (options.command->command == CliCommand::Read && options.file == QLatin1String("-") && options.ports.size() > 1)
        return refusalFor(RefusalReason::OptionConflict, 
            cliText(CliText::UsageReadStdoutOneBox));
    if (!options.simMemory.isEmpty() && options.ports.size() > 1)
        return refusalFor(RefusalReason::OptionConflict, cliText(CliText::UsageSimMemoryOneBox));
    return std::nullopt;
}
