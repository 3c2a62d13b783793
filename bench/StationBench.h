// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Station mode: chip after chip of a 24C02 on paced boxes with the ports
// kept open, each chip given a serial number from a state file and logged,
// through zazovod-cli's station. With a database URI the numbers and the
// log lines are the line's database's (PostgreSQL), as on a line of
// several PCs.
struct StationBenchRun {
    int rounds = 20;
    int boxes = 1;
    QString databaseUri;
    // The image comes from an Intel HEX file whose one gap the serial
    // number fills, planned as a run plans its input (the file loaded, the
    // field placed, the box's steps chosen); else it is the whole chip.
    bool hexJob = false;
    // Every chip is blank when its round starts, as a new chip on the line
    // (boxes on threads only); else each chip holds what the last one was
    // given.
    bool blankChips = false;
    // Each box is a zazovod-sim process of its own, so that the bench's CPU
    // time is the program's alone; else a thread of the bench.
    bool simulatorProcesses = false;
};

struct StationBenchResult {
    int chips;
    double perChip;     // seconds per round (a chip on every box), from the first chip's start to the last one's end
    double wirePerChip; // the wire's limit for the Program and Verify of one chip
    double cpuPerChip;  // the bench's own CPU seconds (user and system) per chip, the simulators' only on threads
    double simulatorCpuPerChip; // the simulator processes' CPU seconds per chip; 0 on threads
    bool readsFirst;    // the chips' steps read the chip before writing it
};

StationBenchResult stationBench(const StationBenchRun &run);
// One box, the whole chip from memory, `chips` rounds.
StationBenchResult stationBench(int chips, const QString &databaseUri = {});
