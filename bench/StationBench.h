// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Station mode: chip after chip of a 24C02 on one paced box with the port
// kept open, each chip given a serial number from a state file and logged,
// through zazovod-cli's station. With a database URI the numbers and the
// log lines are the line's database's (PostgreSQL), as on a line of
// several PCs.
struct StationBenchResult {
    int chips;
    double perChip;   // seconds per chip, from the first chip's start to the last one's end
    double wirePerChip; // the wire's limit for the Program and Verify of one chip
};

#include <QString>

StationBenchResult stationBench(int chips, const QString &databaseUri = {});
