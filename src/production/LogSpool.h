// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"
#include "production/RunLog.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Where a station keeps its spool when not told: zazovod.spool in the folder
// of the job file `job`, or in the current folder without a job.
QString defaultSpoolPath(const QString &job);

// The spool of a station whose log is the line's database: a file on this
// PC that holds every log line before the database is sent it, so that a
// chip's line is kept while the database is away. It is a run log file
// (JSON lines, each with its "id", appended whole, synced, shared by the
// stations of one PC), read back at a start to find the lines the database
// has not got.
class LogSpool {
public:
    // One line as the spool holds it.
    struct Line {
        QString id;
        QByteArray text;
    };

    // Opens (or creates) the spool, its torn last line mended as a log's;
    // false with the reason.
    bool open(const QString &path, ProductionProblem *error);
    // Appends one line and syncs it.
    bool append(const QByteArray &line, ProductionProblem *error);

    // Hands the lines the spool holds to `batch`, in order, `size` at a
    // time (the last batch may be shorter). False with the reason when a
    // line cannot be read (it is not JSON, or has no id), or when `batch`
    // returns false (its own reason then).
    bool readBack(qsizetype size, const std::function<bool(const QList<Line> &lines)> &batch,
                  ProductionProblem *error) const;

    const QString &path() const { return m_log.path(); }
    // What open() did to a torn last line; none when it found none.
    const ProductionProblem &repair() const { return m_log.repair(); }

private:
    RunLog m_log;
};
