// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/DatabaseLog.h"
#include "production/ProductionProblem.h"
#include "production/RunLog.h"
#include "production/StationHeartbeat.h"

#include <QByteArray>
#include <QString>

#include <memory>

// What a run's log lines say of the run itself, as the front end was given it.
struct RunLogSubject {
    QString operatorName; // who runs the line; empty: not said
    bool loadsFile = false; // program and verify: the lines name the file
    QString file;         // the file loaded, as given ("-": standard input)
    QByteArray fileBytes; // its bytes, as read
    QString jobPath;      // the job file's absolute path; empty: none
    QString jobSha256;
    QString product;      // the job's product; empty: no job
};

// The context of a new run: this host, a new run id, the time it starts,
// the program's version, and the subject (the file as an absolute path,
// with its SHA-256).
RunLogContext newRunLogContext(const RunLogSubject &subject);

// Why a run's log cannot be opened: a stable key ("log-not-writable",
// "log-not-a-log", ...) and the problem.
struct LogRefusal {
    QString reason;
    ProductionProblem problem;
};

// A run's log: a file, or the line's database.
struct RunLogs {
    std::unique_ptr<RunLog> file;
    std::unique_ptr<DatabaseLog> database;
    std::unique_ptr<StationHeartbeat> heartbeat;

    // Where a run's lines go; none without a log.
    RunLogSink *sink() const { return file ? static_cast<RunLogSink *>(file.get()) : database.get(); }
    // Opens the log at `where`: a file (its torn last line mended, which
    // file->repair() says) or a postgresql: URI, whose lines go through the
    // spool of `database`. False with the refusal.
    bool open(const QString &where, const DatabaseLogSettings &database, LogRefusal *refusal);
    // At the end of a run: the database has every line, or, when it stays
    // away, false with how many wait in the spool (none when said already).
    bool finish(ProductionProblem *problem) { return !database || database->finish(problem); }
    // A station's heartbeat beside the database log, connected on first
    // use; none with a log file, without a log, or when the database keeps
    // no heartbeats (then the station runs on without).
    StationHeartbeat *stationHeartbeat();

private:
    QString m_databaseUri;
    bool m_heartbeatTried = false;
};
