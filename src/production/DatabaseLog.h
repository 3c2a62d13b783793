// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/DatabaseWait.h"
#include "production/LogSpool.h"
#include "production/PgConnection.h"
#include "production/RunLogSink.h"

#include <QByteArrayList>

#include <chrono>
#include <optional>

// How a station keeps its lines when its log is the line's database.
struct DatabaseLogSettings {
    QString spool; // the spool file on this PC
    // How long the database may stay away before the station stops.
    DatabaseWait wait;
};

// The run log of a line of several PCs: each line a row of zazovod_log in
// the line's database (its `line` column the same JSON object a log file
// holds, its `line_id` the line's "id").
//
// Every line is first appended to the spool and synced, so that it is kept
// before its chip is shown done; then the lines the database has not got
// are sent, in order. A database that is away (restarted, cut off) is
// connected to again at the next line, and what it lacks is sent then; a
// line whose answer was lost is sent again, and the database keeps only
// one copy of each id. At its start a station sends what the spool holds
// that the database lacks. Only when the database stays away longer than
// the patience does a line's append fail, and the station stops: its
// lines stay in the spool.
class DatabaseLog : public RunLogSink {
public:
    // Opens the spool, connects, checks the tables and sends the database
    // the spool's lines it lacks; false with a reason ("log-not-writable").
    bool open(const QString &uri, const DatabaseLogSettings &settings, ProductionProblem *error);
    bool append(const QByteArray &line, ProductionProblem *error) override;
    bool keptAnyway() const override { return m_keptAnyway; }

    // At the end of a run: waits, up to the patience, until the database
    // has every line; false with how many stay in the spool (no problem
    // when append() has said so already).
    bool finish(ProductionProblem *error);

    // The lines the database has not confirmed yet.
    qsizetype waiting() const { return m_waiting.size(); }
    // Whether append() has said the database stays away: finish() waits no more.
    bool stoppedAway() const { return m_awayTold; }
    std::chrono::milliseconds patience() const { return m_settings.wait.patience; }
    // How many of the spool's lines open() sent (the database lacked them).
    qsizetype sentAtStart() const { return m_sentAtStart; }
    const QString &spoolPath() const { return m_spool.path(); }
    QString shownUri() const { return PgConnection::shownUri(m_uri); }
    const ProductionProblem &spoolRepair() const { return m_spool.repair(); }

private:
    enum class Sent { All, Away, Refused };
    Sent sendWaiting(QString *why);
    bool collectMissing(const QList<LogSpool::Line> &lines, ProductionProblem *error);
    ProductionProblem awayProblem(const QString &why) const;

    PgConnection m_connection;
    LogSpool m_spool;
    QString m_uri;
    DatabaseLogSettings m_settings;
    QByteArrayList m_waiting; // the spool's lines the database has not confirmed, in order
    std::optional<std::chrono::steady_clock::time_point> m_awaySince;
    qsizetype m_sentAtStart = 0;
    bool m_keptAnyway = false;
    bool m_awayTold = false; // append() said the database stays away, and where the lines are
};
