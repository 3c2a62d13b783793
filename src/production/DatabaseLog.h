// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/PgConnection.h"
#include "production/RunLogSink.h"

// The run log of a line of several PCs: each line a row of zazovod_log in
// the line's database (its `line` column the same JSON object a log file
// holds), committed before the next chip. A connection that is lost is not
// opened again behind the run's back: the append fails, and the station
// stops before the next chip.
class DatabaseLog : public RunLogSink {
public:
    // Connects and creates the tables when they are missing; false with a
    // reason ("log-not-writable").
    bool open(const QString &uri, ProductionProblem *error);
    bool append(const QByteArray &line, ProductionProblem *error) override;

private:
    PgConnection m_connection;
    QString m_uri;
};
