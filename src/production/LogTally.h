// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ChipOutcome.h"
#include "production/ShiftCount.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

// The hours of a shift, in the local time of the PC that counts: from the
// hour `from` up to the hour `to`, past midnight when `to` is not after
// `from` ("22-06"). 00-24 is the whole day.
struct ShiftHours {
    int from = 0;
    int to = 24;

    // "06-14".
    QString name() const;
    bool operator==(const ShiftHours &) const = default;
};

// "06-14", "22-06", "00-24": two hours 00..24 joined by a dash, not the
// same hour; nothing when `text` is not one.
std::optional<ShiftHours> parseShiftHours(const QString &text);

// One shift as it was worked: its hours and the local day it began on.
struct ShiftWorked {
    ShiftHours hours;
    QDate began;

    // When it begins and ends.
    QDateTime start() const;
    QDateTime end() const;
    // "2027-01-03 06-14".
    QString name() const;
};

// The shift among `shifts` that `moment` falls in; without shifts, the
// local day; nothing when none of them covers it.
std::optional<ShiftWorked> shiftAt(const QDateTime &moment, const std::vector<ShiftHours> &shifts);

// A log line's time ("time", UTC, ISO 8601); invalid when it has none.
QDateTime lineTime(const QJsonObject &line);
// A log line's outcome, by its result and reason.
ChipOutcome lineOutcome(const QJsonObject &line);

// The numbers a log line gives its fields, by the fields' names (a line
// written before chips carried several fields: its serial, under the name
// "serial").
std::vector<std::pair<QString, std::uint64_t>> lineFieldValues(const QJsonObject &line);

// The chips of log lines, counted: per station (host and port), operator,
// shift and job, and every chip that did not pass by its outcome and reason.
// The station's shift line counts with it too.
class LogTally {
public:
    explicit LogTally(std::vector<ShiftHours> shifts = {}) : m_shifts(std::move(shifts)) {}

    void add(const QJsonObject &line);

    // The counts under each key, in the keys' order: a station is {host,
    // port}, an operator, a shift and a job each one text (empty: none).
    using Counts = std::map<QStringList, ShiftCount>;
    const Counts &stations() const { return m_stations; }
    const Counts &operators() const { return m_operators; }
    const Counts &shifts() const { return m_shiftCounts; }
    const Counts &jobs() const { return m_jobs; }
    const ShiftCount &total() const { return m_total; }
    // The chips that did not pass by {outcome, reason, box code (empty:
    // none)}: how many.
    const std::map<QStringList, int> &reasons() const { return m_reasons; }
    // The same, the most frequent first.
    std::vector<std::pair<QStringList, int>> reasonsByCount() const;

    // Per field: the numbers logged for it in any line, and in a line of a
    // chip that passed.
    const std::map<QString, std::set<std::uint64_t>> &logged() const { return m_logged; }
    const std::map<QString, std::set<std::uint64_t>> &programmed() const { return m_programmed; }

private:
    std::vector<ShiftHours> m_shifts;
    Counts m_stations, m_operators, m_shiftCounts, m_jobs;
    ShiftCount m_total;
    std::map<QStringList, int> m_reasons;
    std::map<QString, std::set<std::uint64_t>> m_logged, m_programmed;
};

// The lines a report takes: those from `since` (included) to `until` (not
// included); either may be left open (invalid).
struct LineWindow {
    QDateTime since;
    QDateTime until;

    bool holds(const QDateTime &moment) const
    {
        return (!since.isValid() || (moment.isValid() && moment >= since))
               && (!until.isValid() || (moment.isValid() && moment < until));
    }
};
