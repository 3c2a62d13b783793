// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/LogTally.h"
#include "production/ReportSources.h"
#include "production/SerialField.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// What a report is asked: the log (a file or a postgresql: URI), the fields
// of the job (empty: none; they say where the numbers are kept and the last
// of each), the shifts' hours, the window of time, a chip to find (empty:
// none) and a spool to check (empty: none).
struct ReportRequest {
    QString log;
    std::vector<ChipField> fields;
    std::vector<ShiftHours> shifts;
    LineWindow window;
    QString chip;
    QString spool;
};

// Numbers taken one after another that no log line holds: first, first +
// step, ... last (count of them).
struct NumberGap {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t step = 1;
    std::uint64_t count = 0;
};

// One field's numbers: how many were issued (taken from its store;
// nothing when the report cannot know: a file log without the job),
// programmed into a chip that passed, taken but never logged, and left
// (nothing without the job, which gives the last).
struct FieldNumbers {
    QString field;
    QString format;                   // "dec8", "mac", ... as the job or the log gives it; empty: not known
    std::optional<SerialField> shape; // the job's field, which writes its numbers
    std::optional<std::uint64_t> issued;
    std::uint64_t programmed = 0;
    std::uint64_t notLoggedCount = 0;
    std::vector<NumberGap> notLogged;
    std::optional<std::uint64_t> left;

    // A number of the field as the job's field writes it; without the
    // job a MAC address as one, any other number in decimal.
    QString text(std::uint64_t value) const;
};

struct Report {
    QString source;   // the log: its path, or the database as shown
    qint64 lines = 0; // the log lines within the window
    LoggedLines read; // every line read (unreadable ones named)
    LogTally tally;
    std::vector<FieldNumbers> numbers;
    std::vector<QJsonObject> chips;   // the lines within the window, in order
    std::vector<QJsonObject> history; // the lines of the chip asked for, in order
    std::vector<ReportProblem> notes; // what could not be read, for the reader; the report goes on without it
    bool spoolChecked = false;
    std::vector<QJsonObject> spoolPending; // spool lines the database does not hold yet
};

// The report `request` asks for; false when a source cannot be read.
bool makeReport(const ReportRequest &request, Report *report, ReportProblem *problem);

// Whether a log line is of the chip `value` names: its serial or one of its
// fields as written (a MAC address with - or :, in any letter case, a
// decimal field also by its number), or the SHA-256 of what it held (8 hex
// digits or more of its start).
bool lineIsOfChip(const QJsonObject &line, const QString &value);

// The station's shift so far: the lines of `host` on `ports` in the shift
// `moment` falls in, counted as the report counts them.
ShiftCount shiftSoFar(const std::vector<QJsonObject> &lines, const QString &host, const QStringList &ports,
                      const std::vector<ShiftHours> &shifts, const QDateTime &moment);
// The log lines a station reads at its start to count its shift: those of
// `host` since the shift `moment` falls in began, from the log file or the
// database `log`. False when it cannot be read.
bool linesOfShift(const QString &log, const QString &host, const std::vector<ShiftHours> &shifts,
                  const QDateTime &moment, std::vector<QJsonObject> *lines, ReportProblem *problem);
