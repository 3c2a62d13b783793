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

// What version 3 adds to version 2: the stations' heartbeats (one row per
// station, a PC and its ports, which the station writes after every round
// and while it waits), and the indexes a dashboard reads the log by: the
// line's time, its host and time, its chip's keys (the serial and every
// field's text as lineIsOfChip compares them: trimmed, in lower case,
// without - and :, and a decimal field's number) and its chip's SHA-256.
// The keys' function never fails on a line of any shape (a line it could
// not index would be refused), and calls only the server's own functions,
// which any search path finds (an index is rebuilt under the safest one).
constexpr const char *kVersion3 = R"SQL(
CREATE TABLE zazovod_stations (
    host text NOT NULL,
    ports jsonb NOT NULL,
    operator text,
    job text,
    job_sha256 text,
    boxes_loaded integer NOT NULL DEFAULT 0,
    boxes_away integer NOT NULL DEFAULT 0,
    round bigint NOT NULL DEFAULT 0,
    round_running boolean NOT NULL DEFAULT false,
    shift_pass integer NOT NULL DEFAULT 0,
    shift_fail integer NOT NULL DEFAULT 0,
    shift_not_run integer NOT NULL DEFAULT 0,
    shift_refused integer NOT NULL DEFAULT 0,
    last_failure_reason text,
    last_failure_port text,
    last_failure_at timestamptz,
    numbers jsonb NOT NULL DEFAULT '[]',
    started_at timestamptz NOT NULL DEFAULT now(),
    seen_at timestamptz NOT NULL DEFAULT now(),
    last_round_seconds double precision,
    stopped_after double precision NOT NULL CHECK (stopped_after > 0),
    ended boolean NOT NULL DEFAULT false,
    PRIMARY KEY (host, ports)
);
REVOKE ALL ON zazovod_stations FROM PUBLIC;
CREATE FUNCTION zazovod_chip_keys(line jsonb) RETURNS text[] LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    WITH fields AS (
        SELECT field FROM jsonb_array_elements(
            CASE jsonb_typeof(line->'fields') WHEN 'array' THEN line->'fields' ELSE '[]'::jsonb END) AS field
        WHERE jsonb_typeof(field) = 'object'
    ), written AS (
        SELECT line->>'serial' AS text
        UNION ALL SELECT field->>'text' FROM fields
    ), keys AS (
        SELECT nullif(lower(translate(btrim(text, E' \t\n\r\f\v'), '-:', '')), '') AS key FROM written
        UNION SELECT field->>'value' FROM fields
            WHERE field->>'format' LIKE 'dec%' AND jsonb_typeof(field->'value') = 'number'
    )
    SELECT coalesce(array_agg(key ORDER BY key), '{}') FROM keys WHERE key IS NOT NULL
$$;
CREATE INDEX zazovod_log_by_time ON zazovod_log ((line->>'time'));
CREATE INDEX zazovod_log_by_host_time ON zazovod_log ((line->>'host'), (line->>'time'));
CREATE INDEX zazovod_log_by_chip ON zazovod_log USING gin (zazovod_chip_keys(line));
CREATE INDEX zazovod_log_by_chip_sha256 ON zazovod_log ((line->>'chip_sha256') text_pattern_ops);
)SQL";

// The steps from each earlier version to this one, in order: a database
// of version 2 gets what version 3 adds and keeps every line.
struct SchemaStep {
    int from;
    const char *script;
};
constexpr SchemaStep kSteps[] = {
    {2, kVersion3},
};

// What a station may do, and no more: read the tables, take numbers (a
// counter's row is locked FOR UPDATE and moved on), add log lines and
// write its heartbeat. %1: the role, %2: the schema the tables are in.
constexpr const char *kStationGrants = R"SQL(
GRANT USAGE ON SCHEMA %2 TO %1;
GRANT SELECT ON zazovod_schema TO %1;
GRANT SELECT, INSERT, UPDATE ON zazovod_counters, zazovod_stations TO %1;
GRANT SELECT, INSERT ON zazovod_issued, zazovod_log TO %1;
GRANT USAGE ON SEQUENCE zazovod_issued_id_seq, zazovod_log_id_seq TO %1;
)SQL";

// What the dashboard's role may do: read the tables, and nothing more.
constexpr const char *kReaderGrants = R"SQL(
GRANT USAGE ON SCHEMA %2 TO %1;
GRANT SELECT ON zazovod_schema, zazovod_counters, zazovod_issued, zazovod_log, zazovod_stations TO %1;
)SQL";

// Any number, so that two administrators at once do not both create the
// tables.
constexpr const char *kSchemaLock = "SELECT pg_advisory_xact_lock(7301731)";

// Which of the line's tables are there: the version's, and the log's
// (which an earlier layout had without a version).
constexpr const char *kTablesThere =
    "SELECT to_regclass('zazovod_schema') IS NOT NULL, to_regclass('zazovod_log') IS NOT NULL";

// Whether the tables are there in a version this program reads and
// writes (`version`): none when they are, else the reason; `missing` when
// there are none of them at all.
ProductionProblem checkTables(PgConnection &connection, bool *missing, int *version, QString *error)
{
    *missing = false;
    *version = 0;
    const auto there = connection.run(kTablesThere, {}, error);
    if (!there)
        return systemProblem(*error);
    const QStringList row = there->rows.value(0);
    if (row.value(0) != QLatin1String("t")) {
        *missing = row.value(1) != QLatin1String("t");
        return *missing ? ProductionProblem{ProductionProblemKind::DatabaseNoTables}
                        : ProductionProblem{ProductionProblemKind::DatabaseEarlierTables};
    }
    const auto stored = connection.run("SELECT max(version) FROM zazovod_schema", {}, error);
    if (!stored)
        return systemProblem(*error);
    const QString found = stored->rows.value(0).value(0);
    bool number = false;
    *version = found.toInt(&number);
    if (!number || *version < kOldestLineSchemaVersion || *version > kLineSchemaVersion)
        return {ProductionProblemKind::DatabaseOtherVersion,
                {found.isEmpty() ? QStringLiteral("?") : found, QString::number(kLineSchemaVersion)}};
    return {};
}

bool grant(PgConnection &connection, const char *grants, const QString &role, QString *error)
{
    if (role.isEmpty())
        return true;
    const auto schema = connection.run("SELECT current_schema()", {}, error);
    if (!schema)
        return false;
    const QString script = QString::fromLatin1(grants)
                               .arg(connection.identifier(role), connection.identifier(schema->rows.value(0).value(0)));
    return connection.runScript(script.toUtf8().constData(), error);
}

// Takes tables of `version` up to this program's, step by step.
bool upgrade(PgConnection &connection, int version, QString *error)
{
    for (const SchemaStep &step : kSteps) {
        if (step.from < version)
            continue;
        if (!connection.runScript(step.script, error))
            return false;
        version = step.from + 1;
    }
    return connection.run("UPDATE zazovod_schema SET version = $1", {QString::number(version)}, error).has_value();
}

} // namespace

bool createLineSchema(PgConnection &connection, const LineRoles &roles, ProductionProblem *reason)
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
    int version = 0;
    const ProductionProblem found = checkTables(connection, &missing, &version, &error);
    if (!found.isNone() && !missing)
        return failed(found);
    if (missing) {
        if (!connection.runScript(kTables, &error)
            || !connection.run("INSERT INTO zazovod_schema (version) VALUES ($1)",
                               {QString::number(kOldestLineSchemaVersion)}, &error))
            return failed(systemProblem(error));
        version = kOldestLineSchemaVersion;
    }
    if (version < kLineSchemaVersion && !upgrade(connection, version, &error))
        return failed(systemProblem(error));
    if (!grant(connection, kStationGrants, roles.station, &error)
        || !grant(connection, kReaderGrants, roles.reader, &error))
        return failed(systemProblem(error));
    if (!connection.run("COMMIT", {}, &error))
        return failed(systemProblem(error));
    return true;
}

bool openLineDatabase(PgConnection &connection, const QString &uri, ProductionProblem *reason, int *version)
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
    int found = 0;
    *reason = checkTables(connection, &missing, &found, &error);
    if (version)
        *version = found;
    return reason->isNone();
}
