// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportOptions.h"

#include "cli/CliOptionNames.h"
#include "cli/ReportTexts.h"

namespace {
// 2027-01-03, 2027-01-03T06:00[:00[.000]], with a space for the T too;
// local time unless it ends in Z or an offset. Invalid when it is none.
QDateTime readTime(const QString &text)
{
    // Surrounding blanks are dropped first, since the length decides below whether the text is a
    // date alone.
    QString written = text.trimmed();
    // Index 10 is the character right after a ten-character date such as 2027-01-03.
    if (written.size() > 10 && written[10] == u' ')
        written[10] = u'T';
    // A date alone stands for local midnight at its start, also when it closes a window: until
    // 2027-01-03 takes in nothing of that day. A day the calendar lacks, such as 2027-02-30, gives
    // an invalid time.
    if (written.size() == 10) {
        const QDate day = QDate::fromString(written, Qt::ISODate);
        return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
    }
    return QDateTime::fromString(written, Qt::ISODateWithMs);
}
} // namespace

const QStringList &reportTableNames()
{
    static const QStringList names{QStringLiteral("stations"),   QStringLiteral("operators"), QStringLiteral("shifts"),
                                   QStringLiteral("jobs"),       QStringLiteral("reasons"),   QStringLiteral("numbers"),
                                   QStringLiteral("not-logged"), QStringLiteral("spool"),     QStringLiteral("chips")};
    return names;
}

std::optional<Refusal> readReportOptions(const QCommandLineParser &parser, CliOptions &options)
{
    using namespace CliOption;
    // The option may be given several times; shifts are kept in the order written. Hours already
    // read stay in `options` when a later one is refused.
    for (const QString &text : parser.values(Shift)) {
        const std::optional<ShiftHours> hours = parseShiftHours(text);
        if (!hours)
            return refusalFor(RefusalReason::BadValue, reportText(ReportText::UsageShift).arg(text));
        options.shifts.push_back(*hours);
    }
    CliOptions::ReportAsked &report = options.report;
    // An absent option is no error and leaves `moment` as it was, so an end that is still invalid
    // means that side of the window is open.
    const auto readWindowEnd = [&](const QString &option, QDateTime *moment) -> std::optional<Refusal> {
        if (!parser.isSet(option))
            return std::nullopt;
        *moment = readTime(parser.value(option));
        if (!moment->isValid())
            return refusalFor(RefusalReason::BadValue, reportText(ReportText::UsageTime).arg(option, parser.value(option)));
        return std::nullopt;
    };
    if (std::optional<Refusal> refusal = readWindowEnd(Since, &report.window.since))
        return refusal;
    if (std::optional<Refusal> refusal = readWindowEnd(Until, &report.window.until))
        return refusal;
    // Moments are compared, not the written texts: since 06:00Z and until 07:00+02:00 on the same
    // day is refused, as the latter is 05:00Z. Equal ends are refused too.
    if (report.window.since.isValid() && report.window.until.isValid() && report.window.until <= report.window.since)
        return refusalFor(RefusalReason::BadValue, reportText(ReportText::UsageWindow).arg(parser.value(Since), parser.value(Until)));
    report.chip = parser.value(ChipHistory).trimmed();
    // An empty chip means elsewhere that no history was asked for, so the option given with only
    // blanks must be refused here.
    if (parser.isSet(ChipHistory) && report.chip.isEmpty())
        return refusalFor(RefusalReason::MissingArgument, reportText(ReportText::UsageChipHistory));
    report.csv = parser.isSet(Csv);
    report.table = parser.value(Table);
    // The name must match exactly, case included; the refusal lists the names that would do.
    if (parser.isSet(Table) && !reportTableNames().contains(report.table))
        return refusalFor(RefusalReason::BadValue, reportText(ReportText::UsageTable).arg(report.table, reportTableNames().join(u' ')));
    return std::nullopt;
}
