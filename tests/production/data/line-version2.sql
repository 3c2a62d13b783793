-- SPDX-License-Identifier: GPL-3.0-or-later
-- A line's database as an earlier zazovod-cli made it (tables of version 2),
-- with the lines and numbers of a shift that ran on it.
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
INSERT INTO zazovod_schema (version) VALUES (2);
INSERT INTO zazovod_counters (space, next) VALUES ('serial:line/serial', 1003), ('mac:020000001000', 2199023259651);
INSERT INTO zazovod_issued (space, field, first_value, last_value, step, host, run)
    VALUES ('serial:line/serial', 'serial', 1000, 1002, 1, 'pc-7', '00000000000000a1'),
           ('mac', 'mac', 2199023259648, 2199023259650, 1, 'pc-7', '00000000000000a1');
INSERT INTO zazovod_log (line_id, line) VALUES
    ('000000000000000000000000000000a1', '{"id": "000000000000000000000000000000a1", "time": "2026-12-30T08:00:01.000Z", "host": "pc-7", "port": "COM1", "operator": "Li Wei", "result": "ok", "reason": null, "serial": "00001000", "fields": [{"name": "serial", "format": "dec8", "text": "00001000", "value": 1000}, {"name": "mac", "format": "mac", "text": "02-00-00-00-10-00", "value": 2199023259648}], "chip_sha256": "5e1d0c6a9f3b2e47a8c1d0e9f8b7a6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f001"}'),
    ('000000000000000000000000000000a2', '{"id": "000000000000000000000000000000a2", "time": "2026-12-30T08:00:09.000Z", "host": "pc-7", "port": "COM1", "operator": "Li Wei", "result": "mismatch", "reason": "verify-mismatch", "serial": "00001001", "fields": [{"name": "serial", "format": "dec8", "text": "00001001", "value": 1001}, {"name": "mac", "format": "mac", "text": "02-00-00-00-10-01", "value": 2199023259649}]}'),
    ('000000000000000000000000000000a3', '{"id": "000000000000000000000000000000a3", "time": "2026-12-30T08:00:17.000Z", "host": "pc-7", "port": "COM1", "operator": "Li Wei", "result": "ok", "reason": null, "serial": "00001002", "fields": [{"name": "serial", "format": "dec8", "text": "00001002", "value": 1002}, {"name": "mac", "format": "mac", "text": "02-00-00-00-10-02", "value": 2199023259650}], "chip_sha256": "77aa0c6a9f3b2e47a8c1d0e9f8b7a6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f003"}');
