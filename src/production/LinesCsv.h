// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The log's lines and tables as CSV, the same columns for every front end
// that exports them (zazovod-cli report --csv, the line's dashboard).

// One row of CSV (RFC 4180): the fields joined by commas, a field quoted
// where it holds a comma, a quote or a line end (or begins or ends with a
// space), quotes doubled, a text a spreadsheet would take for a formula
// marked with a ' in front; CRLF at its end.
QString csvRow(const QStringList &fields);

// The lines of chips a row each: when, where, by whom, with what result,
// a column per field (in the order the lines first name them) with its
// text as written, and the chip's digest; a header row first.
QString chipLinesCsv(const std::vector<QJsonObject> &lines);

// A number in decimal.
inline QString decimalText(std::uint64_t value)
{
    return QString::number(static_cast<qulonglong>(value));
}

// A log line's member as text: a number in decimal, null as empty.
inline QString lineMember(const QJsonObject &line, const char *name)
{
    const QJsonValue value = line.value(QLatin1String(name));
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}
