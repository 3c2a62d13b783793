// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "line/ShiftTables.h"

#include <QByteArray>
#include <QJsonObject>

#include <vector>

// The shift's lines and tables as files to download: CSV (the columns of
// zazovod-cli report --csv for the lines) and JSON (the lines as the log
// has them; a table as an array of objects by the CSV's column names,
// numbers as numbers, none as null).
QByteArray linesCsv(const std::vector<QJsonObject> &lines);
QByteArray linesJson(const std::vector<QJsonObject> &lines);
QByteArray tableCsv(const ShiftTable &table, const ShiftView &shift);
QByteArray tableJson(const ShiftTable &table, const ShiftView &shift);
