// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

struct GridBenchRow {
    QString operation;
    double measured;      // seconds
    double reference;     // seconds
    QString referenceName;
};

// The grid redraw of a 64 KiB image against filling a QTableWidget with the
// same texts, and the load of a 64 KiB Intel HEX file against its budget.
std::vector<GridBenchRow> gridBench();
