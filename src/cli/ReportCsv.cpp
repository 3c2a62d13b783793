// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportTables.h"
#include "cli/ReportViews.h"

#include <QJsonArray>

namespace {
// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a
// line end (or begins or ends with a space a reader could trim), quotes
// doubled. A text a spreadsheet would take for a formula (it begins with
// =, +, -, @ or a tab: an operator's name typed so) gets a ' in front, as
// spreadsheets mark text, so that opening the report runs nothing.
QString csvField(const QString &field)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    const QString text = !field.isEmpty() && kFormulaStarts.contains(field.front()) ? u'\'' + field : field;
    const bool quoted = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')
                        || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString csvRow(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(u',') + QStringLiteral("\r\n");
}

QString csvOptionalNumber(const std::optional<std::uint64_t> &value)
{
    return value ? decimalText(*value) : QString();
}

QStringList countFields(const ShiftCount &count)
{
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
    for (const auto &[key, count] : (tally.*table.counts)())
        csv += csvRow(key + countFields(count));
    return csv;
}

QString reasonsCsv(const LogTally &tally)
{
    QString csv = csvRow({"outcome", "reason", "code", "count"});
    for (const auto &[key, count] : tally.reasonsByCount())
        csv += csvRow(key + QStringList{QString::number(count)});
    return csv;
}

QString numbersCsv(const Report &report)
{
    QString csv = csvRow({"field", "format", "issued", "programmed", "taken_not_logged", "left"});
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
    for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = entry.toObject();
        fields << field.value(QStringLiteral("name")).toString() + u'='
                      + field.value(QStringLiteral("text")).toString();
    }
    return fields.join(u' ');
}

QString jobText(const QJsonObject &line)
{
    const QJsonValue job = line.value(QStringLiteral("job"));
    return job.isObject() ? job.toObject().value(QStringLiteral("path")).toString() : job.toString();
}

// A row per chip: when, where, by whom, with what result, and a column per
// field (in the order the lines first name them) with its text as written.
QString chipsCsv(const std::vector<QJsonObject> &lines)
{
    QStringList fields;
    for (const QJsonObject &line : lines) {
        for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
            const QString name = entry[QStringLiteral("name")].toString();
            if (!fields.contains(name))
                fields << name;
        }
    }
    QString csv =
        csvRow(QStringList{"time", "host", "port", "operator", "job", "run", "command", "result", "reason", "code"}
               + fields + QStringList{"chip_sha256"});
    for (const QJsonObject &line : lines) {
        QStringList row{lineMember(line, "time"),
                        lineMember(line, "host"),
                        lineMember(line, "port"),
                        lineMember(line, "operator"),
                        jobText(line),
                        lineMember(line, "run"),
                        lineMember(line, "command"),
                        lineMember(line, "result"),
                        lineMember(line, "reason"),
                        lineMember(line, "code")};
        for (const QString &name : fields) {
            QString text;
            for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
                if (entry[QStringLiteral("name")].toString() == name)
                    text = entry[QStringLiteral("text")].toString();
            }
            row << text;
        }
        csv += csvRow(row << lineMember(line, "chip_sha256"));
    }
    return csv;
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
        return chipsCsv(report.chips);
    return spoolCsv(report);
}

QString reportCsvHistory(const Report &report)
{
    return chipsCsv(report.history);
}

std::optional<double> yieldPercent(const ShiftCount &count)
{
    const int chips = count.pass + count.fail;
    if (chips == 0)
        return std::nullopt;
    return 100.0 * count.pass / chips;
}
