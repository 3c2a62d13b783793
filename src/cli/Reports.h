#pragma once

#include "cli/BoxReport.h"

#include <QByteArray>
#include <QString>

#include <vector>

// How many differences the text report lists per box; JSON lists them all.
inline constexpr int kTextReportDifferences = 16;

// One line per box (port, chip, command, result, bytes, seconds, bytes per
// second, CRC-32, SHA-256, the messages), its fields aligned in columns
// across the boxes, each followed by its warnings and the first differences
// of a failed verify or blank check; for several boxes a summary line ("3 of
// 4 boxes ok") closes it. `onlyFailures`: the lines of boxes that did not
// succeed, and the summary.
QString textReport(const std::vector<BoxReport> &reports, bool onlyFailures = false);

// One JSON array with an object per box.
QByteArray jsonReport(const std::vector<BoxReport> &reports);
