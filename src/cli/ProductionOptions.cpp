#include "cli/ProductionOptions.h"

#include "cli/CliTexts.h"

#include "chips/ChipNames.h"
#include "cli/CliOptionNames.h"

#include <QCommandLineParser>

namespace {
Refusal serialRefusal(const QString &message)
{
    return {QStringLiteral("serial-refused"), message};
}

QString hex(std::uint64_t value)
{
    return QString::number(value, 16).toUpper();
}

// --serial-end: the last number, not below the FIELD's start.
std::optional<Refusal> readSerialEnd(const QCommandLineParser &parser, CliOptions &options)
{
    const SerialField &field = *options.serial;
    options.serialLast = field.largest();
    if (!parser.isSet(CliOption::SerialEnd))
        return std::nullopt;
    const QString given = parser.value(CliOption::SerialEnd);
    const std::optional<std::uint64_t> last = parseSerialValue(field, given);
    if (!last)
        return serialRefusal(cliText(CliText::SerialEndNotNumber)
                                 .arg(given, field.text(field.largest())));
    if (*last < field.start)
        return serialRefusal(
            cliText(CliText::SerialEndBelowStart).arg(field.text(*last), field.text(field.start)));
    options.serialLast = *last;
    return std::nullopt;
}
} // namespace

std::optional<Refusal> readSerial(const QCommandLineParser &parser, CliOptions &options)
{
    using namespace CliOption;
    if (!parser.isSet(Serial))
        return std::nullopt;
    QString why;
    options.serial = parseSerialField(parser.value(Serial), &why);
    if (!options.serial)
        return serialRefusal(why);
    if (parser.value(SerialState).isEmpty())
        return usageRefusal(cliText(CliText::SerialNeedsState));
    options.serialState = parser.value(SerialState);
    return readSerialEnd(parser, options);
}

std::optional<Refusal> readLog(const QCommandLineParser &parser, CliOptions &options)
{
    options.log = parser.value(CliOption::Log);
    if (parser.isSet(CliOption::Log) && (options.log.isEmpty() || options.log == QLatin1String("-")))
        return usageRefusal(cliText(CliText::LogNeedsFile));
    return std::nullopt;
}

std::optional<Refusal> readOperator(const QCommandLineParser &parser, CliOptions &options)
{
    if (!parser.isSet(CliOption::Operator))
        return std::nullopt;
    options.operatorName = parser.value(CliOption::Operator).trimmed();
    if (options.operatorName.isEmpty() || options.operatorName.contains(u'\n') || options.operatorName.contains(u'\r'))
        return usageRefusal(cliText(CliText::OperatorNeedsName));
    return std::nullopt;
}

std::optional<Refusal> logApartFromState(const CliOptions &options)
{
    if (!options.log.isEmpty() && options.log == options.serialState)
        return usageRefusal(cliText(CliText::LogIsSerialState));
    return std::nullopt;
}

std::optional<Refusal> readRepeat(const QCommandLineParser &parser, CliOptions &options)
{
    options.repeat = parser.isSet(CliOption::Repeat);
    if (!parser.isSet(CliOption::RepeatCount))
        return std::nullopt;
    bool ok = false;
    options.repeatCount = parser.value(CliOption::RepeatCount).toInt(&ok);
    if (!ok || options.repeatCount < 1)
        return usageRefusal(cliText(CliText::RepeatCountNumber));
    return std::nullopt;
}

std::optional<Refusal> serialFitsChip(const CliOptions &options)
{
    if (!options.serial || !options.chip)
        return std::nullopt;
    const SerialField &field = *options.serial;
    const int chipBytes = options.chip->BufferSize;
    if (field.address + field.size() <= chipBytes)
        return std::nullopt;
    return serialRefusal(cliText(CliText::SerialFieldOutside)
                             .arg(hex(field.address), hex(field.address + field.size() - 1), chipName(*options.chip))
                             .arg(chipBytes)
                             .arg(hex(chipBytes - 1)));
}
