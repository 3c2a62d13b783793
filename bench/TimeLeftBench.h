// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The time left that the Read dialog shows half-way through a paced 24C512
// read, against the time the rest of the read really takes.
struct TimeLeftBenchResult {
    double shownSeconds;  // the time left the dialog showed at half-way
    double realSeconds;   // from then until the read ended
    QString line;         // the dialog's progress line at that moment
};

// The whole window, offscreen, on the real serial adapter, talking to the
// simulated box paced at 57600 baud.
TimeLeftBenchResult timeLeftBench();
