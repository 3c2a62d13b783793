// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/PgSchema.h"

#include "production/PgConnection.h"

namespace {

constexpr const char *kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS zazovod_counters (
    space text PRIMARY KEY,
    next numeric(20, 0) NOT NULL CHECK (next >= 0),
    changed_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS zazovod_issued (
    id bigserial PRIMARY KEY,
    space text NOT NULL,
    field text NOT NULL,
    first_value numeric(20, 0) NOT NULL,
    last_value numeric(20, 0) NOT NULL,
    step numeric(20, 0) NOT NULL,
    host text,
    run text,
    issued_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS zazovod_issued_by_space ON zazovod_issued (space, last_value);
CREATE TABLE IF NOT EXISTS zazovod_log (
    id bigserial PRIMARY KEY,
    logged_at timestamptz NOT NULL DEFAULT now(),
    line jsonb NOT NULL
);
)SQL";

// Any number, so that two first uses at once do not both create the tables.
constexpr const char *kSchemaLock = "SELECT pg_advisory_xact_lock(7301731)";

bool createLineTables(PgConnection &connection, QString *error)
{
    QString ignored;
    if (connection.run("BEGIN", {}, error) && connection.run(kSchemaLock, {}, error)
        && connection.runScript(kSchema, error) && connection.run("COMMIT", {}, error))
        return true;
    if (connection.connected())
        connection.run("ROLLBACK", {}, &ignored);
    return false;
}

} // namespace

bool openLineDatabase(PgConnection &connection, const QString &uri, ProductionProblem *reason)
{
    *reason = PgConnection::uriProblem(uri);
    if (!reason->isNone())
        return false;
    QString error;
    if (connection.connect(uri, &error) && createLineTables(connection, &error))
        return true;
    *reason = systemProblem(error);
    return false;
}

