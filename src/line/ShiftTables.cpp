// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/ShiftTables.h"

#include "production/LinesCsv.h"

namespace {
// pass / (pass + fail) in per cent, as the report gives a yield.
QString yieldText(qint64 pass, qint64 fail)
{
    // Chips not run do not count: 197 passed and 3 failed give "98.5" whatever the rest. With
    // neither passed nor failed the text is empty, which avoids dividing by zero and shows as a
    // dash on the page.
    return pass + fail == 0 ? QString() : QString::number(100.0 * double(pass) / double(pass + fail), 'f', 1);
}

// The member is a template argument so that each instance is a plain function, which fits the
// `rows` pointer of ShiftTable; one body serves stations, operators and hours.
template <const std::vector<CountRow> ShiftView::*Counts>
QList<QStringList> countRows(const ShiftView &shift)
{
    QList<QStringList> rows;
    for (const CountRow &row : shift.*Counts)
        rows << QStringList{row.key, QString::number(row.pass), QString::number(row.fail), QString::number(row.notRun),
                            yieldText(row.pass, row.fail)};
    return rows;
}

QList<QStringList> reasonRows(const ShiftView &shift)
{
    QList<QStringList> rows;
    for (const ReasonCount &reason : shift.reasons)
        rows << QStringList{reason.outcome, reason.reason, reason.code, QString::number(reason.count)};
    return rows;
}

QList<QStringList> numberRows(const ShiftView &shift)
{
    QList<QStringList> rows;
    // A missing `left` or `runsOutAt` becomes an empty text, distinct from "0". Times are written
    // in UTC for the export; the page turns them back into local time.
    for (const FieldLeft &field : shift.numbers)
        rows << QStringList{field.field, field.format, field.left ? decimalText(*field.left) : QString(),
                            QString::number(field.perHour, 'f', 1),
                            field.runsOutAt ? field.runsOutAt->toUTC().toString(Qt::ISODate) : QString()};
    return rows;
}

// These two lists run in parallel, and countRows() writes its values in the same order after the
// key. A new column has to be added in all three places.
const std::vector<const char *> kCountColumns{"pass", "fail", "not_run", "yield_percent"};
const std::vector<LineText> kCountTexts{LineText::ColumnPass, LineText::ColumnFail, LineText::ColumnNotRun,
                                        LineText::ColumnYield};

// "host" gives host, pass, fail, not_run, yield_percent. Only the pointer is kept, so `key` must
// live as long as the table, as a string literal does.
std::vector<const char *> countColumns(const char *key)
{
    std::vector<const char *> columns{key};
    columns.insert(columns.end(), kCountColumns.begin(), kCountColumns.end());
    return columns;
}

std::vector<LineText> countTexts(LineText key)
{
    std::vector<LineText> columns{key};
    columns.insert(columns.end(), kCountTexts.begin(), kCountTexts.end());
    return columns;
}
} // namespace

const std::vector<ShiftTable> &shiftTables()
{
    // Built on the first call and kept until the program ends, so references to its tables stay
    // valid. The order matters: the page shows the count tables in it, and the first is what
    // shiftTable() falls back to.
    static const std::vector<ShiftTable> tables{
        {"stations", LineText::TableStations, countColumns("host"), countTexts(LineText::ColumnKeyStation),
         &ShiftView::byStation, &countRows<&ShiftView::byStation>},
        {"operators", LineText::TableOperators, countColumns("operator"), countTexts(LineText::ColumnKeyOperator),
         &ShiftView::byOperator, &countRows<&ShiftView::byOperator>},
        {"hours", LineText::TableHours, countColumns("hour"), countTexts(LineText::ColumnKeyHour), &ShiftView::byHour,
         &countRows<&ShiftView::byHour>},
        {"reasons",
         LineText::TableReasons,
         {"outcome", "reason", "code", "count"},
         {LineText::ColumnResult, LineText::ColumnReason, LineText::ColumnCode, LineText::ColumnCount},
         nullptr,
         &reasonRows},
        {"numbers",
         LineText::TableNumbers,
         {"field", "format", "left", "per_hour", "runs_out"},
         {LineText::ColumnField, LineText::ColumnFormat, LineText::ColumnLeft, LineText::ColumnPerHour,
          LineText::ColumnRunsOut},
         nullptr,
         &numberRows},
    };
    return tables;
}

const ShiftTable &shiftTable(const QString &name)
{
    for (const ShiftTable &table : shiftTables()) {
        if (name == QLatin1String(table.name))
            return table;
    }
    return shiftTables().front();
}

// Tells an unknown name from "stations", which the result of shiftTable() alone cannot.
bool isShiftTable(const QString &name)
{
    for (const ShiftTable &table : shiftTables()) {
        if (name == QLatin1String(table.name))
            return true;
    }
    return false;
}
