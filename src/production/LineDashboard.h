// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/LogTally.h"
#include "production/PgConnection.h"
#include "production/ReportSources.h"
#include "production/ShiftCount.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// One station of the line as its last heartbeat tells it: the PC and its
// ports, who runs it and which job, its boxes, the round under way, its
// chips this shift, its last failure, and when it was heard of.
struct StationNow {
    QString host;
    QStringList ports;
    QString operatorName;
    QString job;       // the job's path, or the name a run without a job file gave
    QString jobSha256; // empty: none
    int boxesLoaded = 0;
    int boxesAway = 0;
    qint64 round = 0;
    bool roundRunning = false; // false: waiting for the operator (or between rounds)
    ShiftCount shift;
    QString lastFailureReason; // the reason's key ("verify-mismatch", ...); empty: none yet
    QString lastFailurePort;
    QDateTime lastFailureAt;
    QDateTime startedAt;
    QDateTime seenAt;
    double lastRoundSeconds = 0; // 0: no round done yet
    double stoppedAfterSeconds = 0;
    bool ended = false;   // it ended as a station ends
    bool stopped = false; // not ended, and not heard of for longer than stoppedAfterSeconds
};

// The chips under one key: a station (its host), an operator, an hour (its
// start, local time, "2027-01-03T14:00"), a box ("host port").
struct CountRow {
    QString key;
    qint64 pass = 0;
    qint64 fail = 0;
    qint64 notRun = 0;
    qint64 refused = 0;
};

// The chips that did not pass for one reason: its key ("verify-mismatch"),
// with the outcome ("fail", "not-run", "refused") and the box's code
// (empty: none), as the report groups them.
struct ReasonCount {
    QString reason;
    qint64 count = 0;
    QString outcome;
    QString code;
};

// The yield up to `at`: chips that passed, and chips that passed or failed
// (not-run and refused chips do not count in a yield).
struct YieldPoint {
    QDateTime at;
    qint64 pass = 0;
    qint64 total = 0;
};

// A field's numbers left (nothing: no station has said), how many the
// line programs an hour (chips that passed, since the shift's first chip,
// over a minute at least), and when they run out at that rate (nothing: none are programmed, none are known left, or they
// last beyond a century).
struct FieldLeft {
    QString field;
    QString format;
    std::optional<std::uint64_t> left;
    double perHour = 0;
    std::optional<QDateTime> runsOutAt;
};

// The shift a moment falls in, counted as the report counts it.
struct ShiftView {
    QDateTime begin;
    QDateTime end;
    QString shiftName; // "2027-01-03 06-14"
    ShiftCount total;
    std::vector<CountRow> byStation, byOperator, byHour, byBox;
    std::vector<ReasonCount> reasons; // the most frequent first
    std::vector<YieldPoint> yield;    // cumulative, at the end of each quarter hour up to the moment
    std::vector<FieldLeft> numbers;
};

// The line's database as its dashboard reads it: over one connection (a
// role that may only read is enough), writing nothing and taking no lock a
// station waits for. Each call reads in a snapshot of its own.
class LineDashboard {
public:
    // Connects and checks the tables' version; false with the reason. When
    // the tables are missing or of another version, openProblem() says so
    // as a station is told it (db-init names the way on).
    bool open(const QString &uri, ReportProblem *problem);
    const ProductionProblem &openProblem() const { return m_openProblem; }

    // Every station that has ever beaten, by host and ports. `now` is the
    // moment to judge "stopped" at, on the database's clock; invalid (the
    // better choice): the database's own now().
    bool stations(const QDateTime &now, std::vector<StationNow> *out, ReportProblem *problem);

    // The shift among `shifts` (none: the local day) that `moment` falls
    // in: its counts over every line of the shift (those the report counts
    // with --since begin --until end), its yield points and its rate up to
    // `moment`; an empty view when no shift covers it.
    bool shift(const QDateTime &moment, const std::vector<ShiftHours> &shifts, ShiftView *out,
               ReportProblem *problem);

    // Every log line of the chip `value` names (its serial, a field's text,
    // a MAC address with - or : in any case, a decimal field's number, or 8
    // hex digits or more of the start of its SHA-256), in the order the
    // database took them: lineIsOfChip's meaning.
    bool findChip(const QString &value, std::vector<QJsonObject> *lines, ReportProblem *problem);

    // The log lines of the shift `moment` falls in, up to the shift's end,
    // in the order the database took them (for export).
    bool shiftLines(const QDateTime &moment, const std::vector<ShiftHours> &shifts, std::vector<QJsonObject> *lines,
                    ReportProblem *problem);

    // The database as it may be shown (no secret in it).
    const QString &shownUri() const { return m_shown; }

private:
    bool failed(const QString &why, ReportProblem *problem) const;
    bool begin(ReportProblem *problem);
    bool end(ReportProblem *problem);
    // The log lines from `since` (included) to `until` (not included),
    // whole or only the members they are counted by, and their times when
    // `times` is given.
    enum class LineParts { Whole, Counted };
    bool linesBetween(const QDateTime &since, const QDateTime &until, LineParts parts, std::vector<QJsonObject> *lines,
                      ReportProblem *problem, std::vector<QDateTime> *times = nullptr);
    bool rows(const char *sql, const QStringList &values, PgConnection::Rows *out, ReportProblem *problem);

    PgConnection m_connection;
    QString m_shown;
    ProductionProblem m_openProblem;
    bool m_heartbeats = false; // tables of version 3: stations' heartbeats and the log's indexes
};
