// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QString>

class PgConnection;

// The line's tables in its database: the layout's version (zazovod_schema),
// the counters of the number spaces (zazovod_counters), every range of
// numbers issued (zazovod_issued) and the run log's lines (zazovod_log),
// which keep every line: a trigger refuses to change or delete one, even
// for the tables' owner.
//
// The administrator makes them once, with `zazovod-cli db-init URI`, as the
// role that is to own them; the stations connect as a role of their own,
// which may read the tables, take numbers and add log lines, and nothing
// more. A station runs no DDL: it only checks that the tables are there in
// the version it knows.

// The version of the tables this program reads and writes.
constexpr int kLineSchemaVersion = 2;

// Creates the tables, the trigger that keeps the log and, for
// `stationRole` (when not empty), the grants a station needs; what is there
// already is kept. Two administrators at once take turns. False with the
// reason (the server's words: no right to create tables, no such role; or
// tables of another version).
bool createLineSchema(PgConnection &connection, const QString &stationRole, ProductionProblem *reason);

// Connects to the line's database at `uri` and checks that its tables are
// there in this program's version; false with the reason (the URI cannot
// be used, the server refuses, the tables are missing or of another
// version: db-init names the way on).
bool openLineDatabase(PgConnection &connection, const QString &uri, ProductionProblem *reason);
