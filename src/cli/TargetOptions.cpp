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
    QString nearest = suggestions.mid(0, suggestions.size() - 1).join(QStringLiteral(", "));
    if (!nearest.isEmpty())
        nearest += QStringLiteral(" or ");
    nearest += suggestions.value(suggestions.size() - 1);
    return suggestions.isEmpty()
               ? QStringLiteral("unknown chip \"%1\" (`zazovod-cli chips` lists them)").arg(name)
               : QStringLiteral("unknown chip \"%1\": did you mean %2? (`zazovod-cli chips` lists them)")
                     .arg(name, nearest);
}

// The chip has the erase or the status register that the command needs.
std::optional<Refusal> chipHasCommand(const CliOptions &options)
{
    const CliCommand command = options.command->command;
    if (command == CliCommand::Erase && !options.chip->erase)
        return usageRefusal(cliText(CliText::NoEraseCommand).arg(chipName(*options.chip)));
    if ((command == CliCommand::RegRead || command == CliCommand::RegWrite) && !options.chip->reg)
        return usageRefusal(
            QStringLiteral("%1 has no status register (SPI chips have one)").arg(chipName(*options.chip)));
    return std::nullopt;
}
} // namespace

QString largerThanAnyText(const QString &largest)
{
    return QStringLiteral("it is larger than any chip here; the largest supported of its family is %1").arg(largest);
}

std::optional<Refusal> readChip(const QCommandLineParser &parser, CliOptions &options)
{
    if (!options.command->onChip)
        return std::nullopt;
    if (!parser.isSet(CliOption::Chip))
        return usageRefusal(QStringLiteral("%1 needs --chip NAME (`zazovod-cli chips` lists them)")
                                .arg(QLatin1String(options.command->name)));
    const QString name = parser.value(CliOption::Chip);
    const ChipLookup chip = findChipByName(name);
    if (!chip.row && !chip.candidates.isEmpty())
        return usageRefusal(QStringLiteral("chip \"%1\" comes in more than one organisation: %2")
                                .arg(name, chip.candidates.join(QStringLiteral(", "))));
    if (!chip.row && !chip.largerThan.isEmpty())
        return Refusal{QStringLiteral("unknown-chip"), QStringLiteral("unknown chip \"%1\": %2").arg(name, largerThanAnyText(chip.largerThan))};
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
    if (options.ports.isEmpty())
        options.ports << (options.sim ? QStringLiteral("COM1") : readStoredPortName());
    if (options.ports.removeDuplicates() > 0)
        return usageRefusal(QStringLiteral("a port is given twice"));
    if (options.command->command == CliCommand::Read && options.file == QLatin1String("-") && options.ports.size() > 1)
        return usageRefusal(
            QStringLiteral("read - writes standard output, which holds one chip: give a FILE for several boxes"));
    if (!options.simMemory.isEmpty() && options.ports.size() > 1)
        return usageRefusal(QStringLiteral("--sim-memory keeps one chip: give one --port at most"));
    return std::nullopt;
}
