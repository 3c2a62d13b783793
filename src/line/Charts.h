// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/LineDashboard.h"

#include <QString>

#include <vector>

// Pictures of a shift as SVG inside the page, readable without script.

// A bar per row: pass, fail and not run end to end, to the scale of the
// longest row, with the row's key and its numbers beside it.
QString countBars(const std::vector<CountRow> &rows);
// The yield from the shift's start to each point, as a line from 0 to
// 100 % over the shift's time.
QString yieldLine(const std::vector<YieldPoint> &points, const QDateTime &begin, const QDateTime &end);
