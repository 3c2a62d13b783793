#include "cli/ProductionOptions.h"

#include "production/PgConnection.h"

#include "cli/CliTexts.h"
#include "cli/ProductionTexts.h"

#include "chips/ChipNames.h"
#include "cli/CliOptionNames.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {
Refusal serialRefusal(const QString &message)
{
    return {QStringLiteral("serial-refused"), message};
}

QString hex(std::uint64_t value)
{
    return QString::number(value, 16).toUpper();
}

// --serial-end: the last number, not below the FIELD's start nor past
// the numbers it may ever issue (a MAC address's vendor block).
std::optional<Refusal> readSerialEnd(const QString &given, ChipField &chip)
{
    const SerialField &field = chip.field;
    chip.last = field.highest();
    if (given.isNull())
        return std::nullopt;
    const std::optional<std::uint64_t> last = parseSerialValue(field, given);
    if (!last)
        return serialRefusal(cliText(CliText::SerialEndNotNumber)
                                 .arg(given, field.text(field.largest())));
    if (*last < field.start)
        return serialRefusal(
            cliText(CliText::SerialEndBelowStart).arg(field.text(*last), field.text(field.start)));
    if (*last > field.highest())
        return serialRefusal(cliText(CliText::FieldEndPastBlock)
                                 .arg(field.text(*last), field.text(field.highest())));
    chip.last = *last;
    return std::nullopt;
}

// One --serial with the --serial-state and --serial-end that belong to it.
struct GivenField {
    QString text;
    QString state;
    QString end;
};

// The --serial options in the order given, each with its --serial-state and
// --serial-end: those that follow it, or with one --serial those given
// anywhere. Refused when one cannot tell which field a value belongs to.
std::optional<Refusal> pairFieldOptions(const QCommandLineParser &parser, std::vector<GivenField> &given)
{
    using namespace CliOption;
    const QStringList serials = parser.values(Serial);
    const QStringList states = parser.values(SerialState);
    const QStringList ends = parser.values(SerialEnd);
    for (const QString &text : serials)
        given.push_back({text, QString(), QString()});
    qsizetype state = 0, end = 0, serial = 0;
    for (const QString &name : parser.optionNames()) {
        const bool isState = name == SerialState, isEnd = name == SerialEnd;
        if (name == Serial)
            ++serial;
        if (!isState && !isEnd)
            continue;
        // With one field the order does not matter.
        const qsizetype owner = serials.size() == 1 ? 0 : serial - 1;
        if (owner < 0)
            return usageRefusal(cliText(CliText::FieldOptionOrder).arg(name));
        QString &slot = isState ? given[static_cast<std::size_t>(owner)].state : given[static_cast<std::size_t>(owner)].end;
        if (!slot.isNull())
            return usageRefusal(cliText(CliText::FieldOptionTwice).arg(name, given[static_cast<std::size_t>(owner)].text));
        slot = isState ? states.value(state++) : ends.value(end++);
        if (slot.isNull())
            slot = QLatin1String("");
    }
    return std::nullopt;
}

// A field's default name: serial for a number, mac for a MAC address, a
// checksum's format (crc16); the second of a kind serial-2, and so on.
QString defaultFieldName(const SerialField &field, const std::vector<ChipField> &before)
{
    const auto kind = [](const SerialField &f) {
        return f.isChecksum() ? f.formatName() : f.format == SerialFormat::Mac ? QStringLiteral("mac") : QStringLiteral("serial");
    };
    const QString base = kind(field);
    const auto same = std::count_if(before.begin(), before.end(), [&](const ChipField &c) { return kind(c.field) == base; });
    return same == 0 ? base : base + QStringLiteral("-") + QString::number(same + 1);
}

// Two numbered fields on one state file, or two fields of one name. A
// database keeps every field's numbers apart, by the field's name.
std::optional<Refusal> fieldsApart(const std::vector<ChipField> &fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (fields[i].field.name == fields[j].field.name)
                return usageRefusal(cliText(CliText::FieldNameTwice).arg(fields[i].field.name));
            if (!fields[i].state.isEmpty() && fields[i].state == fields[j].state && !PgConnection::isUri(fields[i].state))
                return usageRefusal(
                    cliText(CliText::FieldsShareState).arg(fields[j].field.name, fields[i].field.name, fields[i].state));
        }
    }
    return std::nullopt;
}

// A FIELD read with its state and end.
std::optional<Refusal> readField(const GivenField &given, const std::vector<ChipField> &before, ChipField &chip)
{
    ProductionProblem why;
    std::optional<SerialField> field = parseSerialField(given.text, &why);
    if (!field)
        return serialRefusal(productionText(why));
    chip.field = *field;
    if (chip.field.name.isEmpty())
        chip.field.name = defaultFieldName(chip.field, before);
    if (chip.field.isChecksum()) {
        if (!given.state.isNull() || !given.end.isNull())
            return usageRefusal(cliText(CliText::FieldChecksumNoNumber).arg(given.text));
        return std::nullopt;
    }
    if (given.state.isEmpty())
        return usageRefusal(before.empty() ? cliText(CliText::SerialNeedsState)
                                       : cliText(CliText::FieldNeedsState).arg(given.text));
    chip.state = given.state;
    return readSerialEnd(given.end, chip);
}

// --serial-warn N.
std::optional<Refusal> readSerialWarn(const QCommandLineParser &parser, CliOptions &options)
{
    if (!parser.isSet(CliOption::SerialWarn))
        return std::nullopt;
    bool ok = false;
    const qulonglong count = parser.value(CliOption::SerialWarn).toULongLong(&ok);
    if (!ok)
        return usageRefusal(cliText(CliText::FieldWarnNumber).arg(parser.value(CliOption::SerialWarn)));
    options.serialWarn = count;
    return std::nullopt;
}

// A field's bytes: 0x10..0x17.
QString rangeText(int first, int last)
{
    return QStringLiteral("0x%1..0x%2").arg(hex(static_cast<std::uint64_t>(first)), hex(static_cast<std::uint64_t>(last)));
}

// No field lies on another, and no checksum covers one computed after it.
std::optional<Refusal> fieldsDoNotOverlap(const std::vector<ChipField> &fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SerialField &a = fields[i].field;
        for (std::size_t j = i + 1; j < fields.size(); ++j) {
            const SerialField &b = fields[j].field;
            if (a.address < b.address + b.size() && b.address < a.address + a.size())
                return serialRefusal(cliText(CliText::FieldsOverlap)
                                         .arg(a.name, rangeText(a.address, a.address + a.size() - 1), b.name,
                                              rangeText(b.address, b.address + b.size() - 1)));
            if (a.isChecksum() && b.isChecksum() && a.from < b.address + b.size() && b.address <= a.to)
                return serialRefusal(cliText(CliText::FieldChecksumOrder).arg(a.name, b.name));
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<Refusal> readSerial(const QCommandLineParser &parser, CliOptions &options)
{
    options.fieldsOverwrite = parser.isSet(CliOption::SerialOverwrites);
    if (!parser.isSet(CliOption::Serial))
        return std::nullopt;
    std::vector<GivenField> given;
    if (std::optional<Refusal> refusal = pairFieldOptions(parser, given))
        return refusal;
    for (std::size_t i = 0; i < given.size(); ++i) {
        ChipField chip;
        if (std::optional<Refusal> refusal = readField(given[i], options.fields, chip))
            return refusal;
        options.fields.push_back(chip);
    }
    if (std::optional<Refusal> refusal = fieldsApart(options.fields))
        return refusal;
    if (std::optional<Refusal> refusal = fieldsDoNotOverlap(options.fields))
        return refusal;
    return readSerialWarn(parser, options);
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
    for (const ChipField &field : options.fields) {
        // One database keeps both the numbers and the log of a line.
        if (!options.log.isEmpty() && options.log == field.state && !PgConnection::isUri(field.state))
            return usageRefusal(cliText(CliText::LogIsSerialState));
    }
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
    if (!options.chip)
        return std::nullopt;
    const int chipBytes = options.chip->BufferSize;
    const auto outside = [&](int first, int last) {
        return serialRefusal(cliText(CliText::SerialFieldOutside)
                                 .arg(hex(static_cast<std::uint64_t>(first)), hex(static_cast<std::uint64_t>(last)),
                                      chipName(*options.chip))
                                 .arg(chipBytes)
                                 .arg(hex(static_cast<std::uint64_t>(chipBytes - 1))));
    };
    for (const ChipField &chip : options.fields) {
        const SerialField &field = chip.field;
        if (field.address + field.size() > chipBytes)
            return outside(field.address, field.address + field.size() - 1);
        if (field.isChecksum() && field.to >= chipBytes)
            return outside(field.from, field.to);
    }
    return std::nullopt;
}
