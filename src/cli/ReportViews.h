// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/Report.h"

#include <QJsonObject>
#include <QString>

// A report in the command line's words: the counts, the reasons, the
// numbers, the chip asked for and the spool.
QString reportTextView(const Report &report, const ReportRequest &request);

// One table of a report as CSV (RFC 4180: CRLF line ends, a header row,
// a field quoted where it holds a comma, a quote or a line end): the table
// of that name (reportTableNames()), or the chip's lines; the lines of
// chips a row each, with a column per field.
QString reportCsvTable(const Report &report, const QString &table);
QString reportCsvHistory(const Report &report);

// The report's member of the JSON output.
QJsonObject reportJson(const Report &report, const ReportRequest &request);

// A count's yield: pass / (pass + fail) in per cent, to one decimal; none
// without a chip that passed or failed.
std::optional<double> yieldPercent(const ShiftCount &count);
