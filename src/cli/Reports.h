// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/BoxReport.h"

#include <QJsonObject>
#include <QString>

#include <vector>

// How many differences the text report lists per box unless
// --max-mismatches says otherwise; JSON lists them all unless told.
inline constexpr int kTextReportDifferences = 16;

// A result in the run's language, for the text report and the lines on
// standard error ("ok", "mismatch", ... or their Chinese).
QString resultWord(BoxResult result);

// One line per box (port, chip, command, result, bytes, seconds, bytes per
// second, CRC-32, SHA-256, the box's code, the messages), its fields
// aligned in columns across the boxes, each followed by its warnings, notes
// and the first `listed` differences of a failed verify or blank check (0:
// all) with their count; for several boxes a summary line ("3 of 4 boxes
// ok") closes it. A port name too long for the port column stands on a line
// of its own above its fields, so that a long /dev/serial/by-id name does
// not widen every line. `onlyFailures`: the lines of boxes that did not
// succeed, and the summary.
QString textReport(const std::vector<BoxReport> &reports, bool onlyFailures = false,
                   int listed = kTextReportDifferences);

// reg-read with --quiet: the value each box read is the result, and stays:
// "0x8C" for one box, "COM1 0x8C" on a line per box for several; nothing
// for a box that failed (its line is in the text report).
QString registerValues(const std::vector<BoxReport> &reports);

// The JSON output of a run on the boxes (see JsonOutput.h): an object per box
// in `boxes`, and the summary. `listed`: how many differences each box lists
// (0: all); the total is always given.
QJsonObject jsonReport(const std::vector<BoxReport> &reports, const QString &command, int status, int listed = 0);
