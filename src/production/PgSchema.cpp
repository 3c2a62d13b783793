// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/PgSchema.h"

#include "production/PgConnection.h"

namespace {

constexpr const char *kTables = R"SQL(
CREATE TABLE zazovod_schema (version integer NOT NULL);
CREATE TABLE zazovod_counters (
    space text PRIMARY KEY,
    next numeric(20, 0) NOT NULL CHECK (next >= 0),
    changed_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE zazovod_issued (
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
CREATE INDEX zazovod_issued_by_space ON zazovod_issued (space, last_value);
CREATE TABLE zazovod_log (
    id bigserial PRIMARY KEY,
    line_id text NOT NULL UNIQUE,
    logged_at timestamptz NOT NULL DEFAULT now(),
    line jsonb NOT NULL
);
CREATE FUNCTION zazovod_log_keeps_lines() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'zazovod_log keeps every line: % is refused', TG_OP USING ERRCODE = 'insufficient_privilege';
END
$$;
CREATE TRIGGER zazovod_log_keeps_lines BEFORE UPDATE OR DELETE ON zazovod_log
    FOR EACH ROW EXECUTE FUNCTION zazovod_log_keeps_lines();
CREATE TRIGGER zazovod_log_not_emptied BEFORE TRUNCATE ON zazovod_log
    FOR EACH STATEMENT EXECUTE FUNCTION zazovod_log_keeps_lines();
REVOKE ALL ON zazovod_schema, zazovod_counters, zazovod_issued, zazovod_log FROM PUBLIC;
)SQL";

// What a station may do, and no more: read the tables, take numbers (a
// counter's row is locked FOR UPDATE and moved on) and add log lines. %1:
// the role, %2: the schema the tables are in.
constexpr const char *kStationGrants = R"SQL(
GRANT USAGE ON SCHEMA %2 TO %1;
GRANT SELECT ON zazovod_schema TO %1;
GRANT SELECT, INSERT, UPDATE ON zazovod_counters TO %1;
GRANT SELECT, INSERT ON zazovod_issued, zazovod_log TO %1;
GRANT USAGE ON SEQUENCE zazovod_issued_id_seq, zazovod_log_id_seq TO %1;
)SQL";

// Any number, so that two administrators at once do not both create the
// tables.
constexpr const char *kSchemaLock = "SELECT pg_advisory_xact_lock(7301731)";

// Which of the line's tables are there: the version's, and the log's
// (which an earlier layout had without a version).
constexpr const char *kTablesThere =
    "SELECT to_regclass('zazovod_schema') IS NOT NULL, to_regclass('zazovod_log') IS NOT NULL";

// Whether the tables are there in this program's version: none when they
// are, else the reason; `missing` when there are none of them at all.
ProductionProblem checkTables(PgConnection &connection, bool *missing, QString *error)
{
    *missing = false;
    const auto there = connection.run(kTablesThere, {}, error);
    if (!there)
        return systemProblem(*error);
    const QStringList row = there->rows.value(0);
    if (row.value(0) != QLatin1String("t")) {
        *missing = row.value(1) != QLatin1String("t");
        return *missing ? ProductionProblem{ProductionProblemKind::DatabaseNoTables}
                        : ProductionProblem{ProductionProblemKind::DatabaseEarlierTables};
    }
    const auto version = connection.run("SELECT max(version) FROM zazovod_schema", {}, error);
    if (!version)
        return systemProblem(*error);
    const QString found = version->rows.value(0).value(0);
    if (found != QString::number(kLineSchemaVersion))
        return {ProductionProblemKind::DatabaseOtherVersion,
                {found.isEmpty() ? QStringLiteral("?") : found, QString::number(kLineSchemaVersion)}};
    return {};
}

bool grantStation(PgConnection &connection, const QString &role, QString *error)
{
    const auto schema = connection.run("SELECT current_schema()", {}, error);
    if (!schema)
        return false;
    const QString grants = QString::fromLatin1(kStationGrants)
                               .arg(connection.identifier(role), connection.identifier(schema->rows.value(0).value(0)));
    return connection.runScript(grants.toUtf8().constData(), error);
}

} // namespace

bool createLineSchema(PgConnection &connection, const QString &stationRole, ProductionProblem *reason)
{
    QString error;
    const auto failed = [&](ProductionProblem problem) {
        QString ignored;
        if (connection.connected())
            connection.run("ROLLBACK", {}, &ignored);
        *reason = std::move(problem);
        return false;
    };
    if (!connection.run("BEGIN", {}, &error) || !connection.run(kSchemaLock, {}, &error))
        return failed(systemProblem(error));
    bool missing = false;
    const ProductionProblem found = checkTables(connection, &missing, &error);
    if (!found.isNone() && !missing)
        return failed(found);
    if (missing
        && (!connection.runScript(kTables, &error)
            || !connection.run("INSERT INTO zazovod_schema (version) VALUES ($1)",
                               {QString::number(kLineSchemaVersion)}, &error)))
        return failed(systemProblem(error));
    if (!stationRole.isEmpty() && !grantStation(connection, stationRole, &error))
        return failed(systemProblem(error));
    if (!connection.run("COMMIT", {}, &error))
        return failed(systemProblem(error));
    return true;
}

bool openLineDatabase(PgConnection &connection, const QString &uri, ProductionProblem *reason)
{
    *reason = PgConnection::uriProblem(uri);
    if (!reason->isNone())
        return false;
    QString error;
    if (!connection.connect(uri, &error)) {
        *reason = {ProductionProblemKind::DatabaseNoConnection, {}, systemProblem(error)};
        return false;
    }
    bool missing = false;
    *reason = checkTables(connection, &missing, &error);
    return reason->isNone();
}
