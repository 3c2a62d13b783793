// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "line/HtmlPage.h"
#include "production/LineDashboard.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <vector>

// The dashboard's pages, made from what the line's database holds, without
// a socket (the server sends them; the benchmark times them). Every value
// from the database goes through html().

// Line now: a row per station.
QByteArray linePage(const PageFrame &frame, const std::vector<StationNow> &stations);
// The shift: counts per station, operator and hour as tables and bars,
// why chips failed, the yield over the shift and the numbers left.
QByteArray shiftPage(const PageFrame &frame, const ShiftView &shift);
// Find a chip: the form, and the lines of the chip `value` names (none
// asked: `value` empty).
QByteArray chipPage(const PageFrame &frame, const QString &value, const std::vector<QJsonObject> &lines);
// Export: links to the shift's lines and tables as CSV and JSON.
QByteArray exportPage(const PageFrame &frame);
// A page that says what went wrong instead.
QByteArray problemPage(const PageFrame &frame, LineText title, const QString &problem);
