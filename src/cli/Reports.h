#pragma once

#include "cli/BoxReport.h"

#include <QByteArray>
#include <QString>

#include <vector>

// How many differences the text report lists per box; JSON lists them all.
inline constexpr int kTextReportDifferences = 16;

// One line per box (port, chip, command, result, bytes, seconds, bytes per
// second, CRC-32, SHA-256, the window's messages), each followed by the
// first differences of a failed verify or blank check.
QString textReport(const std::vector<BoxReport> &reports);

// One JSON array with an object per box.
QByteArray jsonReport(const std::vector<BoxReport> &reports);
