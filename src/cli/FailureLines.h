// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/BoxReport.h"

#include <QString>
#include <QStringList>

#include <vector>

// The lines standard error gets after a run, one per box that failed or
// warned, so that a script that sends standard output elsewhere still sees
// why: "COM1: read error (no-reply): the box does not answer". A box that
// failed and warned has its warnings at the end of its one line.
// `withWarnings` false (for --quiet): the lines of failures, and of the
// warnings that say the data itself may not be what was meant (a HEX file
// whose records contradict each other), which --quiet keeps.
QStringList failureLines(const std::vector<BoxReport> &reports, bool withWarnings);
