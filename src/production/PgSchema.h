// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QString>

class PgConnection;

// The line's tables in its database: the layout's version (zazovod_schema),
// the counters of the number spaces (zazovod_counters), every range of
// numbers issued (zazovod_issued), the run log's lines (zazovod_log),
// which keep every line: a trigger refuses to change or delete one, even
// for the tables' owner, and the stations' heartbeats (zazovod_stations,
// from version 3 on) with the log's indexes a dashboard reads it by.
//
// The administrator makes them once, with `zazovod-cli db-init URI`, as the
// role that is to own them; the stations connect as a role of their own,
// which may read the tables, take numbers, add log lines and write its
// heartbeat, and nothing more; the dashboard connects as a role that may
// only read them. A station runs no DDL: it only checks that the tables
// are there in a version it knows.

// The version of the tables this program makes, and the oldest it still
// reads and writes (a station on version 2 runs on without heartbeats).
constexpr int kLineSchemaVersion = 3;
constexpr int kOldestLineSchemaVersion = 2;

// The roles db-init grants to (each empty: none): the one the stations
// connect as, and the one the dashboard reads as.
struct LineRoles {
    QString station;
    QString reader;
};

// Creates the tables, the trigger that keeps the log, the indexes and, for
// each role given, its grants; what is there already is kept, and tables of
// an earlier version get what this one adds (their lines kept). Two
// administrators at once take turns. False with the reason (the server's
// words: no right to create tables, no such role; or tables of another
// version).
bool createLineSchema(PgConnection &connection, const LineRoles &roles, ProductionProblem *reason);

// Connects to the line's database at `uri` and checks that its tables are
// there in a version this program reads and writes (`version`, when
// given); false with the reason (the URI cannot be used, the server
// refuses, the tables are missing or of another version: db-init names the
// way on).
bool openLineDatabase(PgConnection &connection, const QString &uri, ProductionProblem *reason,
                      int *version = nullptr);
