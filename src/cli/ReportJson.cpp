// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportTables.h"
#include "cli/ReportViews.h"

#include "production/RunLog.h"

#include <QJsonArray>

#include <cmath>

namespace {
// Builds the JSON object that runReport inserts under "report". reportJson gathers the request's
// window and shifts, the totals, reasons, serial numbers and stored lines, then adds one array for
// each entry of countTables(). The small helpers at the top turn absent values into null, so a
// reader can tell "not known" from zero or an empty text.
QJsonValue moment(const QDateTime &time)
{
    // Times are written in UTC with milliseconds, whatever zone the request used; an invalid time,
    // such as a window end that was not set, becomes null.
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

QJsonValue jsonOptionalNumber(const std::optional<std::uint64_t> &value)
{
    return value ? serialValueJson(*value) : QJsonValue();
}

// A key's text; null for none (no operator, no job).
QJsonValue keyValue(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject countJson(const ShiftCount &count)
{
    // The yield is rounded to one decimal as a number: 2 passed of 3 is 66.666..., times 10 rounds
    // to 667, giving 66.7. It is null when no chip passed or failed.
    const std::optional<double> yield = yieldPercent(count);
    return {{QStringLiteral("pass"), count.pass},
            {QStringLiteral("fail"), count.fail},
            {QStringLiteral("not_run"), count.notRun},
            {QStringLiteral("refused"), count.refused},
            {QStringLiteral("yield_percent"), yield ? QJsonValue(std::round(*yield * 10) / 10) : QJsonValue()}};
}

QJsonArray countsJson(const CountTable &table, const LogTally &tally)
{
    QJsonArray rows;
    for (const auto &[key, count] : (tally.*table.counts)()) {
        // The row starts with the counts and the key columns are added to it. Inserting an
        // existing name replaces its value, so a key column must not share a name with a count.
        QJsonObject row = countJson(count);
        // A key shorter than keyColumns does no harm: value() returns an empty string past the
        // end, which keyValue makes null.
        for (std::size_t i = 0; i < table.keyColumns.size(); ++i)
            row.insert(QLatin1String(table.keyColumns[i]), keyValue(key.value(static_cast<qsizetype>(i))));
        rows.append(row);
    }
    return rows;
}

QJsonArray reasonsJson(const LogTally &tally)
{
    QJsonArray rows;
    // The code is held as text in the key and written as a number, "12" as 12; an empty one
    // becomes null, because toInt() would turn it into 0.
    for (const auto &[key, count] : tally.reasonsByCount())
        rows.append(QJsonObject{{QStringLiteral("outcome"), key.value(0)},
                                {QStringLiteral("reason"), keyValue(key.value(1))},
                                {QStringLiteral("code"),
                                 key.value(2).isEmpty() ? QJsonValue() : QJsonValue(key.value(2).toInt())},
                                {QStringLiteral("count"), count}});
    return rows;
}

QJsonArray numbersJson(const Report &report)
{
    QJsonArray rows;
    for (const FieldNumbers &field : report.numbers) {
        QJsonArray gaps;
        // Both ends of a gap are given twice, as the text the field would show and as the plain
        // value, so a script need not parse the field's format.
        for (const NumberGap &gap : field.notLogged)
            gaps.append(QJsonObject{{QStringLiteral("first"), field.text(gap.first)},
                                    {QStringLiteral("first_value"), serialValueJson(gap.first)},
                                    {QStringLiteral("last"), field.text(gap.last)},
                                    {QStringLiteral("last_value"), serialValueJson(gap.last)},
                                    {QStringLiteral("step"), serialValueJson(gap.step)},
                                    {QStringLiteral("count"), serialValueJson(gap.count)}});
        // When issued is not known, taken_not_logged is null, while not_logged is still an array,
        // empty if the field has no gaps.
        rows.append(QJsonObject{
            {QStringLiteral("field"), field.field},
            {QStringLiteral("format"), keyValue(field.format)},
            {QStringLiteral("issued"), jsonOptionalNumber(field.issued)},
            {QStringLiteral("programmed"), serialValueJson(field.programmed)},
            {QStringLiteral("taken_not_logged"), field.issued ? serialValueJson(field.notLoggedCount) : QJsonValue()},
            {QStringLiteral("not_logged"), gaps},
            {QStringLiteral("left"), jsonOptionalNumber(field.left)},
        });
    }
    return rows;
}

QJsonArray linesJson(const std::vector<QJsonObject> &lines)
{
    QJsonArray array;
    for (const QJsonObject &line : lines)
        array.append(line);
    return array;
}
} // namespace

QJsonObject reportJson(const Report &report, const ReportRequest &request)
{
    QJsonArray hours;
    for (const ShiftHours &shift : request.shifts)
        hours.append(shift.name());
    QJsonArray unreadable;
    for (qint64 line : report.read.unreadable)
        unreadable.append(line);
    // Null and empty differ here. history is null unless a chip was asked for, so an empty array
    // means that no line was found for it. spool is null unless it was checked, so an empty
    // pending array means that nothing waits there.
    QJsonObject json{
        {QStringLiteral("source"), report.source},
        {QStringLiteral("since"), moment(request.window.since)},
        {QStringLiteral("until"), moment(request.window.until)},
        {QStringLiteral("shift_hours"), hours},
        {QStringLiteral("lines"), report.lines},
        {QStringLiteral("unreadable_lines"), unreadable},
        {QStringLiteral("total"), countJson(report.tally.total())},
        {QStringLiteral("reasons"), reasonsJson(report.tally)},
        {QStringLiteral("numbers"), numbersJson(report)},
        {QStringLiteral("history"), request.chip.isEmpty() ? QJsonValue() : QJsonValue(linesJson(report.history))},
        {QStringLiteral("spool"),
         report.spoolChecked ? QJsonValue(QJsonObject{{QStringLiteral("path"), request.spool},
                                                      {QStringLiteral("pending"), linesJson(report.spoolPending)}})
                             : QJsonValue()},
    };
    // The count tables become members beside the fixed ones, under their own names. A table named
    // like a member above, "reasons" for example, would replace it.
    for (const CountTable &table : countTables())
        json.insert(QLatin1String(table.name), countsJson(table, report.tally));
    return json;
}
