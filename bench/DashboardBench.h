// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// The line's dashboard over a log of `lines` chips: a PostgreSQL server of
// the bench's own, its tables as db-init makes them, filled with a month
// of chips of eight PCs of four boxes each (about 11,000 a shift, one in
// fifty failed, one in two hundred not run), and each of the dashboard's
// calls timed, the best and the worst of several.
struct DashboardCall {
    QString name;
    double best = 0;  // seconds
    double worst = 0; // seconds
    qsizetype found = 0; // what the call gave: stations, chips of the shift, lines
};

struct DashboardBenchResult {
    bool ran = false;
    QString why;      // why not, when it did not run
    qint64 lines = 0;
    double fillSeconds = 0; // the lines inserted, the indexes kept up as a station's inserts keep them
    std::vector<DashboardCall> calls;
};

DashboardBenchResult dashboardBench(qint64 lines, int runs);
