// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportTables.h"
#include "cli/ReportViews.h"

#include "production/LinesCsv.h"

#include <QJsonArray>

namespace {
// Renders a Report as CSV, each table built as one string with a header row first. reportCsvTable
// picks the table by name: those listed by countTables() share countsCsv, while the others have a
// builder of their own or go to chipLinesCsv. Values that are not known become empty cells rather
// than zeros. The yield calculation at the end also serves the JSON view.
QString csvOptionalNumber(const std::optional<std::uint64_t> &value)
{
    return value ? decimalText(*value) : QString();
}

QStringList countFields(const ShiftCount &count)
{
    // The cells must stay in the order of kCountColumns, which heads them. With 2 passed and 1
    // failed the yield cell reads 66.7; with neither it is empty.
    const std::optional<double> yield = yieldPercent(count);
    return {QString::number(count.pass), QString::number(count.fail), QString::number(count.notRun),
            QString::number(count.refused), yield ? QString::number(*yield, 'f', 1) : QString()};
}

QString countsCsv(const CountTable &table, const LogTally &tally)
{
    QStringList header;
    for (const char *column : table.keyColumns)
        header << QLatin1String(column);
    for (const char *column : kCountColumns)
        header << QLatin1String(column);
    QString csv = csvRow(header);
    // table.counts points to a member function of LogTally, so this one loop serves each count
    // table. The key's cells come first, in the order of the keyColumns written to the header.
    for (const auto &[key, count] : (tally.*table.counts)())
        csv += csvRow(key + countFields(count));
    return csv;
}

QString reasonsCsv(const LogTally &tally)
{
    QString csv = csvRow({"outcome", "reason", "code", "count"});
    // The key supplies the first three cells, outcome, reason and code, so its order has to match
    // the header.
    for (const auto &[key, count] : tally.reasonsByCount())
        csv += csvRow(key + QStringList{QString::number(count)});
    return csv;
}

QString numbersCsv(const Report &report)
{
    QString csv = csvRow({"field", "format", "issued", "programmed", "taken_not_logged", "left"});
    // The taken_not_logged cell is filled only when issued is known; otherwise it stays empty, so
    // that an unknown count is not read as 0.
    for (const FieldNumbers &field : report.numbers)
        csv += csvRow({field.field, field.format, csvOptionalNumber(field.issued), decimalText(field.programmed),
                       field.issued ? decimalText(field.notLoggedCount) : QString(), csvOptionalNumber(field.left)});
    return csv;
}

QString notLoggedCsv(const Report &report)
{
    QString csv = csvRow({"field", "first", "last", "step", "count"});
    for (const FieldNumbers &field : report.numbers) {
        for (const NumberGap &gap : field.notLogged)
            csv += csvRow({field.field, field.text(gap.first), field.text(gap.last), decimalText(gap.step),
                           decimalText(gap.count)});
    }
    return csv;
}

// The fields of a line as "name=text" joined by spaces.
QString csvFieldsText(const QJsonObject &line)
{
    QStringList fields;
    // A line without a "fields" array gives an empty text, since a missing value converts to an
    // empty array. Two fields a and b with texts 1 and 2 give "a=1 b=2".
    for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = entry.toObject();
        fields << field.value(QStringLiteral("name")).toString() + u'='
                      + field.value(QStringLiteral("text")).toString();
    }
    return fields.join(u' ');
}

QString spoolCsv(const Report &report)
{
    QString csv = csvRow({"id", "time", "host", "port", "result", "reason", "fields"});
    for (const QJsonObject &line : report.spoolPending)
        csv += csvRow({lineMember(line, "id"), lineMember(line, "time"), lineMember(line, "host"),
                       lineMember(line, "port"), lineMember(line, "result"), lineMember(line, "reason"),
                       csvFieldsText(line)});
    return csv;
}
} // namespace

QString reportCsvTable(const Report &report, const QString &table)
{
    for (const CountTable &counts : countTables()) {
        if (table == QLatin1String(counts.name))
            return countsCsv(counts, report.tally);
    }
    if (table == QLatin1String("reasons"))
        return reasonsCsv(report.tally);
    if (table == QLatin1String("numbers"))
        return numbersCsv(report);
    if (table == QLatin1String("not-logged"))
        return notLoggedCsv(report);
    if (table == QLatin1String("chips"))
        return chipLinesCsv(report.chips);
    // Any name not matched above ends here, not just the spool's, so a new table needs its test
    // before this line.
    return spoolCsv(report);
}

QString reportCsvHistory(const Report &report)
{
    return chipLinesCsv(report.history);
}

std::optional<double> yieldPercent(const ShiftCount &count)
{
    // Chips not run or refused stay out of the yield: 45 passed, 5 failed and 10 not run give
    // 100.0 * 45 / 50 = 90. With no chip passed or failed there is no yield, which also avoids
    // dividing by zero.
    const int chips = count.pass + count.fail;
    if (chips == 0)
        return std::nullopt;
    return 100.0 * count.pass / chips;
}
