// SPDX-License-Identifier: GPL-3.0-or-later
#include "DashboardBench.h"

#include "line/LineAnswers.h"
#include "production/LineDashboard.h"
#include "production/PgConnection.h"
#include "production/PgSchema.h"
#include "support/PostgresServer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

namespace {
// A month of chips, the last one now: line i of n at now - (n - i) steps.
// Each line is as a station writes it, with a serial and a MAC field; one
// in fifty fails its verify, one in two hundred is not run, one in three
// hundred fails with a box's code.
constexpr const char *kFill = R"SQL(
INSERT INTO zazovod_log (line_id, line)
SELECT lpad(to_hex(i), 32, '0'), jsonb_build_object(
    'id', lpad(to_hex(i), 32, '0'),
    'time', to_char((now() - ($1::bigint - i) * ($2::double precision * interval '1 second')) AT TIME ZONE 'UTC',
                    'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    'started', '2027-01-01T06:00:00.000Z',
    'host', 'pc-' || (i % 8 + 1),
    'run', lpad(to_hex(i / 4000), 16, '0'),
    'version', '1.0',
    'operator', 'operator ' || ((i / 4000 + i % 8) % 12 + 1),
    'job', jsonb_build_object('path', '/srv/line3/board.job', 'sha256', repeat('ab', 32)),
    'product', 'board',
    'round', i / 32,
    'port', 'COM' || (i / 8 % 4 + 1),
    'device', '/dev/ttyUSB' || (i / 8 % 4),
    'chip', '24C02',
    'command', 'program',
    'file', '/srv/line3/board.hex',
    'file_sha256', repeat('cd', 32),
    'serial', lpad(i::text, 8, '0'),
    'serial_value', i,
    'fields', jsonb_build_array(
        jsonb_build_object('name', 'serial', 'format', 'dec8', 'address', 16, 'text', lpad(i::text, 8, '0'),
                           'value', i),
        jsonb_build_object('name', 'mac', 'format', 'mac', 'address', 240,
                           'text', regexp_replace(lpad(to_hex(2199023255552 + i), 12, '0'), '(..)(?!$)', '\1-', 'g'),
                           'value', 2199023255552 + i)),
    'result', CASE WHEN i % 50 = 7 THEN 'mismatch' WHEN i % 300 = 11 THEN 'error'
                   WHEN i % 200 = 13 THEN 'error' ELSE 'ok' END,
    'reason', CASE WHEN i % 50 = 7 THEN 'verify-mismatch' WHEN i % 300 = 11 THEN 'box-error'
                   WHEN i % 200 = 13 THEN 'port-not-open' END,
    'code', CASE WHEN i % 300 = 11 THEN 13 END,
    'verified', i % 50 <> 7,
    'crc32', 'deadbeef',
    'chip_sha256', encode(sha256(i::text::bytea), 'hex'),
    'seconds', 0.24)
FROM generate_series($3::bigint, $4::bigint) AS i
)SQL";

// The stations' rows: eight PCs of four boxes, one of them stopped.
constexpr const char *kStations = R"SQL(
INSERT INTO zazovod_stations (host, ports, operator, job, job_sha256, boxes_loaded, round, shift_pass, shift_fail,
    last_failure_reason, last_failure_port, last_failure_at, numbers, seen_at, last_round_seconds, stopped_after)
SELECT 'pc-' || s, '["COM1", "COM2", "COM3", "COM4"]', 'operator ' || s, '/srv/line3/board.job', repeat('ab', 32), 4,
    1000 + s, 3900, 80, 'verify-mismatch', 'COM2', now(),
    '[{"field": "serial", "format": "dec8", "left": "98000000"}, {"field": "mac", "format": "mac", "left": "15000000"}]',
    now() - CASE WHEN s = 8 THEN interval '1 hour' ELSE interval '1 second' END, 0.24, 15
FROM generate_series(1, 8) AS s
)SQL";

// Wall time of one call, in seconds. The call's own result has to come back through what it
// captures, as `ok` does in the timing loop below.
double secondsOf(const std::function<void()> &call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    return double(timer.nsecsElapsed()) / 1e9;
}
} // namespace

// Works in three stages: start a server and make the tables, fill them, then time each call
// against them. Any stage that fails returns at once with the reason in `why` and `ran` still
// false; figures gathered up to then stay in the result. Both arguments must be at least 1:
// `lines` divides the month, and `runs` is how often each call is made before its count is taken.
DashboardBenchResult dashboardBench(qint64 lines, int runs)
{
    DashboardBenchResult result;
    // Declared ahead of both connections, so it is destroyed after them and they never outlive
    // their server.
    PostgresServer server;
    // Asked before the start, so that a machine without PostgreSQL gets a plain reason.
    if (PostgresServer::binFolder().isEmpty()) {
        result.why = QStringLiteral("PostgreSQL's server is not installed");
        return result;
    }
    if (!server.start(&result.why))
        return result;
    PgConnection administrator;
    ProductionProblem problem;
    if (!administrator.connect(server.uri(), &result.why) || !createLineSchema(administrator, {}, &problem)) {
        // connect() reports into `why`, createLineSchema() into `problem`. An empty `why`
        // therefore means that the schema failed, and its first value becomes the reason.
        if (result.why.isEmpty())
            result.why = problem.values.value(0);
        return result;
    }
    // A month: the step between two chips.
    const double step = 30.0 * 24 * 3600 / double(lines);
    constexpr qint64 kBatch = 100000;
    result.fillSeconds = secondsOf([&] {
        // generate_series includes both its ends, so each batch stops one short of the next one's
        // start: 250,000 lines go in as 1 to 100000, 100001 to 200000 and 200001 to 250000. The
        // first error ends the filling.
        for (qint64 first = 1; first <= lines && result.why.isEmpty(); first += kBatch) {
            const qint64 last = std::min(lines, first + kBatch - 1);
            // The parameters in the order of $1 to $4. The total goes along with every batch
            // because a line's time is counted back from the last line, not from the end of its
            // batch. Six decimals keep the rounding of the step small: over a million lines it
            // moves the oldest by half a second at most.
            if (!administrator.run(kFill,
                                   {QString::number(lines), QString::number(step, 'f', 6), QString::number(first),
                                    QString::number(last)},
                                   &result.why))
                return;
        }
        // ANALYZE comes after the rows, so that PostgreSQL plans the timed queries with statistics
        // of the full tables. Both statements count into fillSeconds.
        if (administrator.run(kStations, {}, &result.why))
            administrator.run("ANALYZE", {}, &result.why);
    });
    if (!result.why.isEmpty())
        return result;
    result.lines = lines;

    LineDashboard dashboard;
    ReportProblem unread;
    if (!dashboard.open(server.uri(), &unread)) {
        result.why = unread.values.join(QStringLiteral(": "));
        return result;
    }
    // Hours of the day; the last shift runs over midnight. Together they cover all 24 hours, so
    // every moment falls into a shift, which the unchecked shiftAt() below relies on.
    const std::vector<ShiftHours> shifts{{6, 14}, {14, 22}, {22, 6}};
    const QDateTime now = QDateTime::currentDateTime();
    // A whole shift of a week ago, and the shift under way.
    const QDateTime pastShift = shiftAt(now.addDays(-7), shifts)->start().addSecs(3600);
    std::vector<StationNow> stations;
    ShiftView view;
    std::vector<QJsonObject> found;
    const QString macOfOne = QStringLiteral("02:00:00:07:A1:20"), serialOfOne = QStringLiteral("00500000");
    const QString digestStart = QStringLiteral("8d6962a152ae"); // of the same chip
    const LineSettings settings{shifts, 5};
    LineAnswer answer;
    // Brings a page request into the form of the dashboard calls: true for success, the reason in
    // `unread`. The timing loop can then report a failure of either kind in the same way. The
    // answer stays behind for pageBytes.
    const auto page = [&](const QString &path) {
        QString why;
        answer = lineAnswer(dashboard, settings, QUrl(path), "en", &why);
        unread.values = QStringList{why};
        return answer.status == 200;
    };
    const auto pageBytes = [&] { return qsizetype(answer.body.size()); };
    // Each row holds a name, the call to be timed and a count of what it found. The calls write
    // into variables they share, such as `found` and `answer`, so a count is right only until the
    // next row's call.
    const struct {
        QString name;
        std::function<bool()> call;
        std::function<qsizetype()> count;
    } calls[] = {
        {QStringLiteral("Line now: stations()"), [&] { return dashboard.stations({}, &stations, &unread); },
         [&] { return qsizetype(stations.size()); }},
        {QStringLiteral("Shift under way: shift()"), [&] { return dashboard.shift(now, shifts, &view, &unread); },
         [&] { return qsizetype(view.total.pass + view.total.fail + view.total.notRun + view.total.refused); }},
        {QStringLiteral("Shift of a week ago: shift()"),
         [&] { return dashboard.shift(pastShift, shifts, &view, &unread); },
         [&] { return qsizetype(view.total.pass + view.total.fail + view.total.notRun + view.total.refused); }},
        {QStringLiteral("Export a whole shift: shiftLines()"),
         [&] { return dashboard.shiftLines(pastShift, shifts, &found, &unread); },
         [&] { return qsizetype(found.size()); }},
        {QStringLiteral("Find a chip by MAC: findChip()"), [&] { return dashboard.findChip(macOfOne, &found, &unread); },
         [&] { return qsizetype(found.size()); }},
        {QStringLiteral("Find a chip by serial: findChip()"),
         [&] { return dashboard.findChip(serialOfOne, &found, &unread); }, [&] { return qsizetype(found.size()); }},
        {QStringLiteral("Find by a SHA-256 start: findChip()"),
         [&] { return dashboard.findChip(digestStart, &found, &unread); }, [&] { return qsizetype(found.size()); }},
        // The pages as the server makes them (the call and the page's
        // making; no socket), what they found counted in bytes.
        {QStringLiteral("Line now page, bytes: GET /"), [&] { return page(QStringLiteral("/")); }, pageBytes},
        {QStringLiteral("Shift page, bytes: GET /shift"), [&] { return page(QStringLiteral("/shift")); }, pageBytes},
        {QStringLiteral("Find a chip page, bytes: GET /chip"), [&] { return page(QStringLiteral("/chip?q=") + macOfOne); },
         pageBytes},
        {QStringLiteral("The shift's lines as CSV, bytes: GET /export/lines.csv"),
         [&] { return page(QStringLiteral("/export/lines.csv")); }, pageBytes},
    };
    for (const auto &call : calls) {
        DashboardCall timed{call.name, 0, 0, 0};
        for (int run = 0; run < runs; ++run) {
            bool ok = false;
            // There is no warm-up run: if the first call is slower because nothing is cached yet,
            // that shows in `worst`.
            const double s = secondsOf([&] { ok = call.call(); });
            if (!ok) {
                result.why = call.name + QStringLiteral(": ") + unread.values.join(QStringLiteral(": "));
                return result;
            }
            // `best` starts at 0, which no later time could go below, so the first run sets it
            // outright. For `worst` the same 0 is a fitting start.
            timed.best = run == 0 ? s : std::min(timed.best, s);
            timed.worst = std::max(timed.worst, s);
        }
        // Taken after the last run and outside the timed part, so counting costs the call nothing.
        timed.found = call.count();
        result.calls.push_back(timed);
    }
    result.ran = true;
    return result;
}
