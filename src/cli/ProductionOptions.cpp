// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProductionOptions.h"

#include "cli/CliOptionNames.h"
#include "cli/CliTexts.h"
#include "cli/ProductionTexts.h"
#include "production/FieldRules.h"

#include <QCommandLineParser>

#include <algorithm>
#include <iterator>

namespace {
using Kind = ProductionProblemKind;

// A field's problem as the refusal of the command line: "usage" where the
// options are given wrongly, else "serial-refused".
std::optional<Refusal> fieldRefusal(const ProductionProblem &problem)
{
    // Lets callers pass on the result of a check directly, whether it found a problem or not.
    if (problem.isNone())
        return std::nullopt;
    // A kind that is missing from this list is reported as "serial-refused", so a new kind that
    // stands for wrongly given options has to be added here.
    constexpr Kind kUsage[] = {Kind::FieldChecksumHasNumbers, Kind::FirstFieldNeedsState, Kind::FieldNeedsState,
                               Kind::FieldNameTwice,          Kind::FieldsShareState,     Kind::LogIsSerialState};
    const bool usage = std::find(std::begin(kUsage), std::end(kUsage), problem.kind) != std::end(kUsage);
    return Refusal{usage ? QStringLiteral("usage") : QStringLiteral("serial-refused"), productionText(problem)};
}

// The --serial options in the order given, each with its --serial-state and
// --serial-end: those that follow it, or with one --serial those given
// anywhere. Refused when one cannot tell which field a value belongs to.
std::optional<Refusal> pairFieldOptions(const QCommandLineParser &parser, std::vector<GivenField> &given)
{
    using namespace CliOption;
    // values() keeps the order within one option but not between different ones. That order comes
    // from optionNames() below, which names an option once for each time it was given.
    const QStringList serials = parser.values(Serial);
    const QStringList states = parser.values(SerialState);
    const QStringList ends = parser.values(SerialEnd);
    // A null state or end means not given yet; the test for a second value below depends on it.
    for (const QString &text : serials)
        given.push_back({text, QString(), QString()});
    // `serial` counts the fields met so far, `state` and `end` the values used up. For --serial A
    // --serial-state s1 --serial B --serial-state s2, s1 is met when serial is 1 and goes to field
    // 0, and s2 when serial is 2 and goes to field 1.
    qsizetype state = 0, end = 0, serial = 0;
    for (const QString &name : parser.optionNames()) {
        const bool isState = name == SerialState, isEnd = name == SerialEnd;
        if (name == Serial)
            ++serial;
        if (!isState && !isEnd)
            continue;
        // With one field the order does not matter.
        const qsizetype owner = serials.size() == 1 ? 0 : serial - 1;
        // With several fields, an option before the first --serial gives 0 - 1 = -1 and has no
        // field to belong to.
        if (owner < 0)
            return usageRefusal(cliText(CliText::FieldOptionOrder).arg(name));
        QString &slot = isState ? given[static_cast<std::size_t>(owner)].state : given[static_cast<std::size_t>(owner)].end;
        // Tests for null rather than empty, so a value given as an empty string counts as given.
        if (!slot.isNull())
            return usageRefusal(cliText(CliText::FieldOptionTwice).arg(name, given[static_cast<std::size_t>(owner)].text));
        slot = isState ? states.value(state++) : ends.value(end++);
        // Makes a null value empty but not null, or a second option for the same field would pass
        // as the first.
        if (slot.isNull())
            slot = QLatin1String("");
    }
    return std::nullopt;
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
} // namespace

std::optional<Refusal> readSerial(const QCommandLineParser &parser, CliOptions &options)
{
    options.fieldsOverwrite = parser.isSet(CliOption::SerialOverwrites);
    // The options that need --serial were refused by checkOptionRules before this runs, so there
    // is nothing more to read without it.
    if (!parser.isSet(CliOption::Serial))
        return std::nullopt;
    std::vector<GivenField> given;
    if (std::optional<Refusal> refusal = pairFieldOptions(parser, given))
        return refusal;
    // readChipFields fills options.fields, which logApartFromState and serialFitsChip look at
    // later.
    if (std::optional<Refusal> refusal = fieldRefusal(readChipFields(given, options.fields)))
        return refusal;
    return readSerialWarn(parser, options);
}

std::optional<Refusal> readLog(const QCommandLineParser &parser, CliOptions &options)
{
    options.log = parser.value(CliOption::Log);
    // An empty name is refused only when --log was given; without it, an empty options.log is the
    // normal case.
    if (parser.isSet(CliOption::Log) && (options.log.isEmpty() || options.log == QLatin1String("-")))
        return usageRefusal(cliText(CliText::LogNeedsFile));
    return std::nullopt;
}

std::optional<Refusal> readSpool(const QCommandLineParser &parser, CliOptions &options)
{
    options.spool = parser.value(CliOption::Spool);
    if (parser.isSet(CliOption::Spool) && (options.spool.isEmpty() || options.spool == QLatin1String("-")))
        return usageRefusal(cliText(CliText::SpoolNeedsFile));
    // Without --db-wait, databaseWait keeps its default. Zero seconds is accepted below.
    if (!parser.isSet(CliOption::DbWait))
        return std::nullopt;
    bool ok = false;
    options.databaseWait = parser.value(CliOption::DbWait).toInt(&ok);
    if (!ok || options.databaseWait < 0)
        return usageRefusal(cliText(CliText::DbWaitSeconds).arg(parser.value(CliOption::DbWait)));
    return std::nullopt;
}

std::optional<Refusal> readRoles(const QCommandLineParser &parser, CliOptions &options)
{
    // Pairs each option with the member it fills and the text of its refusal, so another role
    // needs only a row.
    const struct {
        const QString &option;
        QString CliOptions::*role;
        CliText needsName;
    } roles[] = {
        {CliOption::StationRole, &CliOptions::stationRole, CliText::StationRoleNeedsName},
        {CliOption::Reader, &CliOptions::reader, CliText::ReaderNeedsName},
    };
    for (const auto &role : roles) {
        options.*role.role = parser.value(role.option);
        // Trimmed for the test only: a name of nothing but spaces is refused, but any other is
        // stored with its spaces as given.
        if (parser.isSet(role.option) && (options.*role.role).trimmed().isEmpty())
            return usageRefusal(cliText(role.needsName));
    }
    return std::nullopt;
}

std::optional<Refusal> readOperator(const QCommandLineParser &parser, CliOptions &options)
{
    if (!parser.isSet(CliOption::Operator))
        return std::nullopt;
    // The trimmed name is stored. A line break at either end goes with the trimming, so the test
    // below meets only those inside the name.
    options.operatorName = parser.value(CliOption::Operator).trimmed();
    if (options.operatorName.isEmpty() || options.operatorName.contains(u'\n') || options.operatorName.contains(u'\r'))
        return usageRefusal(cliText(CliText::OperatorNeedsName));
    return std::nullopt;
}

std::optional<Refusal> logApartFromState(const CliOptions &options)
{
    // Calls the overload that takes the fields and the log, not itself. A clash is reported as
    // "usage", being in the list of fieldRefusal.
    return fieldRefusal(logApartFromState(options.fields, options.log));
}

std::optional<Refusal> readRepeat(const QCommandLineParser &parser, CliOptions &options)
{
    options.repeat = parser.isSet(CliOption::Repeat);
    if (!parser.isSet(CliOption::RepeatCount))
        return std::nullopt;
    bool ok = false;
    options.repeatCount = parser.value(CliOption::RepeatCount).toInt(&ok);
    // At least one: a count of 0 is refused, not taken as no limit.
    if (!ok || options.repeatCount < 1)
        return usageRefusal(cliText(CliText::RepeatCountNumber));
    return std::nullopt;
}

std::optional<Refusal> serialFitsChip(const CliOptions &options)
{
    // Without a chip there is no size to hold the fields against.
    if (!options.chip)
        return std::nullopt;
    return fieldRefusal(fieldsFitChip(options.fields, *options.chip));
}
