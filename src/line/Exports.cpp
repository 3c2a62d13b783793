// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/Exports.h"

#include "production/LinesCsv.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The columns whose values are words, not numbers.
bool isTextColumn(const char *column)
{
    // A column not listed here is written to JSON as a number, so a new column of words must be
    // added; otherwise its text would fail to convert and come out as 0.
    static const QStringList kTexts{"host", "operator", "hour", "outcome", "reason", "code", "field", "format", "runs_out"};
    return kTexts.contains(QLatin1String(column));
}

QJsonValue jsonValue(const char *column, const QString &text)
{
    // Tested before the column's kind, so an empty text is null as well.
    if (text.isEmpty())
        return QJsonValue::Null;
    if (isTextColumn(column))
        return text;
    // The point decides the kind of number: "97.5" becomes a double, "120" a whole number.
    return text.contains(u'.') ? QJsonValue(text.toDouble()) : QJsonValue(text.toLongLong());
}
} // namespace

QByteArray linesCsv(const std::vector<QJsonObject> &lines)
{
    return chipLinesCsv(lines).toUtf8();
}

QByteArray linesJson(const std::vector<QJsonObject> &lines)
{
    QJsonArray array;
    for (const QJsonObject &line : lines)
        array.append(line);
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray tableCsv(const ShiftTable &table, const ShiftView &shift)
{
    QStringList header;
    for (const char *column : table.exportColumns)
        header << QLatin1String(column);
    // The header comes from exportColumns and the rows are written as they are, so table.rows must
    // give its cells in that same order.
    QString csv = csvRow(header);
    for (const QStringList &row : table.rows(shift))
        csv += csvRow(row);
    return csv.toUtf8();
}

QByteArray tableJson(const ShiftTable &table, const ShiftView &shift)
{
    QJsonArray array;
    for (const QStringList &row : table.rows(shift)) {
        QJsonObject object;
        // Stops at the shorter of the two: a short row leaves its last columns out of the object,
        // and cells beyond the named columns are dropped. QJsonObject sorts its keys, so the
        // column order is not kept in the JSON.
        for (std::size_t i = 0; i < table.exportColumns.size() && i < std::size_t(row.size()); ++i)
            object.insert(QLatin1String(table.exportColumns[i]), jsonValue(table.exportColumns[i], row[int(i)]));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
