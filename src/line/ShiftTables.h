// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "line/LineTexts.h"
#include "production/LineDashboard.h"

#include <QList>
#include <QStringList>

#include <vector>

// The tables of a shift, as the shift page shows them and the export
// writes them: the name the export's address gives it, its heading, its
// columns (the export's names, the page's texts), where the view keeps
// its counts (none for a table that is not of counts) and its rows as
// values (a number in decimal, a yield in per cent to one decimal, a
// time in ISO 8601; empty where there is none).
struct ShiftTable {
    const char *name;
    LineText heading;
    std::vector<const char *> exportColumns;
    std::vector<LineText> columns;
    const std::vector<CountRow> ShiftView::*counts;
    QList<QStringList> (*rows)(const ShiftView &shift);
};

const std::vector<ShiftTable> &shiftTables();
// The table of that name; the first (stations) for a name that is none.
const ShiftTable &shiftTable(const QString &name);
bool isShiftTable(const QString &name);
