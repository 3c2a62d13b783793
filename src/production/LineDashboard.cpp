// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/LineDashboard.h"

#include "production/PgSchema.h"
#include "production/Report.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <map>

namespace {
// A log line's time as a station writes it, to compare with the log's
// index: UTC, ISO 8601 with milliseconds.
QString indexedTime(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime databaseTime(const QString &text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

std::vector<CountRow> rowsOf(const std::map<QString, ShiftCount> &counts)
{
    std::vector<CountRow> rows;
    for (const auto &[key, count] : counts)
        rows.push_back({key, count.pass, count.fail, count.notRun, count.refused});
    return rows;
}

// The start of the hour `moment` falls in, local time, as the hour's key.
QString hourKey(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return QDateTime(local.date(), QTime(local.time().hour(), 0)).toString(QStringLiteral("yyyy-MM-ddTHH:00"));
}

constexpr qint64 kYieldStepSeconds = 15 * 60;
} // namespace

bool LineDashboard::failed(const QString &why, ReportProblem *problem) const
{
    *problem = {ReportProblemKind::DatabaseCannotRead, {m_shown, why}};
    return false;
}

bool LineDashboard::open(const QString &uri, ReportProblem *problem)
{
    m_shown = PgConnection::shownUri(uri);
    ProductionProblem &reason = m_openProblem;
    if (openLineDatabase(m_connection, uri, &reason))
        return true;
    if (reason.kind == ProductionProblemKind::DatabasePasswordInUri) {
        *problem = {ReportProblemKind::DatabasePasswordInUri, {m_shown}};
        return false;
    }
    // The reason's own words where it has them (the server's), else its kind.
    const ProductionProblem &words = reason.causes.empty() ? reason : reason.causes.front();
    return failed(words.values.value(0, QString::number(int(reason.kind))), problem);
}

bool LineDashboard::begin(ReportProblem *problem)
{
    QString why;
    if (!m_connection.connected() && !m_connection.reconnect(&why))
        return failed(why, problem);
    // One snapshot per call; a read takes no lock a station's insert waits for.
    if (!m_connection.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, &why))
        return failed(why, problem);
    return true;
}

bool LineDashboard::end(ReportProblem *problem)
{
    QString why;
    if (!m_connection.run("COMMIT", {}, &why))
        return failed(why, problem);
    return true;
}

bool LineDashboard::rows(const char *sql, const QStringList &values, PgConnection::Rows *out, ReportProblem *problem)
{
    QString why;
    auto result = m_connection.run(sql, values, &why);
    if (!result) {
        QString ignored;
        if (m_connection.connected())
            m_connection.run("ROLLBACK", {}, &ignored);
        return failed(why, problem);
    }
    *out = std::move(*result);
    return true;
}

bool LineDashboard::linesBetween(const QDateTime &since, const QDateTime &until, std::vector<QJsonObject> *lines,
                                 ReportProblem *problem)
{
    // The index compares the times as text; a second's margin on each side
    // takes in a time written without milliseconds, and the window is then
    // held to exactly.
    PgConnection::Rows found;
    if (!rows("SELECT line::text FROM zazovod_log WHERE line->>'time' >= $1 AND line->>'time' < $2 ORDER BY id",
              {indexedTime(since.addSecs(-1)), indexedTime(until.addSecs(1))}, &found, problem))
        return false;
    const LineWindow window{since, until};
    for (const QStringList &row : found.rows) {
        const QJsonObject line = QJsonDocument::fromJson(row.value(0).toUtf8()).object();
        if (window.holds(lineTime(line)))
            lines->push_back(line);
    }
    return true;
}

bool LineDashboard::stations(const QDateTime &now, std::vector<StationNow> *out, ReportProblem *problem)
{
    out->clear();
    if (!begin(problem))
        return false;
    PgConnection::Rows found;
    if (!rows("SELECT to_regclass('zazovod_stations') IS NOT NULL", {}, &found, problem))
        return false;
    if (found.rows.value(0).value(0) != QLatin1String("t"))
        return end(problem);
    constexpr const char *kStations = R"SQL(
SELECT host, ports::text, operator, job, job_sha256, boxes_loaded, boxes_away, round, round_running,
       shift_pass, shift_fail, shift_not_run, shift_refused,
       last_failure_reason, last_failure_port, to_char(last_failure_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
       to_char(started_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
       to_char(seen_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
       last_round_seconds, stopped_after, ended,
       NOT ended AND coalesce($1::timestamptz, now()) - seen_at > stopped_after * interval '1 second'
FROM zazovod_stations ORDER BY host, ports
)SQL";
    const QString at = now.isValid() ? indexedTime(now) : QString();
    if (!rows(kStations, {at}, &found, problem))
        return false;
    for (const QStringList &row : found.rows) {
        StationNow station;
        station.host = row.value(0);
        for (const QJsonValue &port : QJsonDocument::fromJson(row.value(1).toUtf8()).array())
            station.ports << port.toString();
        station.operatorName = row.value(2);
        station.job = row.value(3);
        station.jobSha256 = row.value(4);
        station.boxesLoaded = row.value(5).toInt();
        station.boxesAway = row.value(6).toInt();
        station.round = row.value(7).toLongLong();
        station.roundRunning = row.value(8) == QLatin1String("t");
        station.shift.pass = row.value(9).toInt();
        station.shift.fail = row.value(10).toInt();
        station.shift.notRun = row.value(11).toInt();
        station.shift.refused = row.value(12).toInt();
        station.lastFailureReason = row.value(13);
        station.lastFailurePort = row.value(14);
        station.lastFailureAt = databaseTime(row.value(15));
        station.startedAt = databaseTime(row.value(16));
        station.seenAt = databaseTime(row.value(17));
        station.lastRoundSeconds = row.value(18).toDouble();
        station.stoppedAfterSeconds = row.value(19).toDouble();
        station.ended = row.value(20) == QLatin1String("t");
        station.stopped = row.value(21) == QLatin1String("t");
        out->push_back(station);
    }
    return end(problem);
}

bool LineDashboard::shift(const QDateTime &moment, const std::vector<ShiftHours> &shifts, ShiftView *out,
                          ReportProblem *problem)
{
    *out = {};
    const std::optional<ShiftWorked> worked = shiftAt(moment, shifts);
    if (!worked)
        return true;
    out->begin = worked->start();
    out->end = worked->end();
    out->shiftName = worked->name();
    std::vector<QJsonObject> lines;
    if (!begin(problem) || !linesBetween(out->begin, out->end, &lines, problem) || !end(problem))
        return false;

    LogTally tally(shifts);
    std::map<QString, ShiftCount> hosts, hours;
    for (const QJsonObject &line : lines) {
        tally.add(line);
        const ChipOutcome outcome = lineOutcome(line);
        hosts[line.value(QStringLiteral("host")).toString()].add(outcome);
        hours[hourKey(lineTime(line))].add(outcome);
    }
    out->total = tally.total();
    out->byStation = rowsOf(hosts);
    out->byHour = rowsOf(hours);
    for (const auto &[key, count] : tally.operators())
        out->byOperator.push_back({key.value(0), count.pass, count.fail, count.notRun, count.refused});
    for (const auto &[key, count] : tally.stations())
        out->byBox.push_back({key.join(u' '), count.pass, count.fail, count.notRun, count.refused});
    for (const auto &[key, count] : tally.reasonsByCount())
        out->reasons.push_back({key.value(1), count, key.value(0), key.value(2)});

    // The yield, cumulative, at the end of each quarter hour up to the moment.
    const QDateTime last = std::min(moment, out->end);
    auto line = lines.begin();
    ShiftCount sofar;
    for (QDateTime at = out->begin.addSecs(kYieldStepSeconds);; at = at.addSecs(kYieldStepSeconds)) {
        const QDateTime point = std::min(at, last);
        for (; line != lines.end() && lineTime(*line) < point; ++line)
            sofar.add(lineOutcome(*line));
        out->yield.push_back({point, sofar.pass, sofar.pass + sofar.fail});
        if (point >= last)
            break;
    }

    // The numbers programmed per field over the shift so far.
    const double hoursSoFar = std::max<qint64>(out->begin.secsTo(last), 1) / 3600.0;
    for (const auto &[field, values] : tally.programmed()) {
        FieldLeft left;
        left.field = field;
        left.perHour = double(values.size()) / hoursSoFar;
        out->numbers.push_back(left);
    }
    return true;
}

bool LineDashboard::findChip(const QString &value, std::vector<QJsonObject> *lines, ReportProblem *problem)
{
    lines->clear();
    PgConnection::Rows found;
    if (!begin(problem) || !rows("SELECT line::text FROM zazovod_log ORDER BY id", {}, &found, problem)
        || !end(problem))
        return false;
    for (const QStringList &row : found.rows) {
        const QJsonObject line = QJsonDocument::fromJson(row.value(0).toUtf8()).object();
        if (lineIsOfChip(line, value))
            lines->push_back(line);
    }
    return true;
}

bool LineDashboard::shiftLines(const QDateTime &moment, const std::vector<ShiftHours> &shifts,
                               std::vector<QJsonObject> *lines, ReportProblem *problem)
{
    lines->clear();
    const std::optional<ShiftWorked> worked = shiftAt(moment, shifts);
    if (!worked)
        return true;
    return begin(problem) && linesBetween(worked->start(), worked->end(), lines, problem) && end(problem);
}
