// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/LineDashboard.h"

#include "production/PgSchema.h"
#include "production/Report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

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
    rows.reserve(counts.size());
    for (const auto &[key, count] : counts)
        rows.push_back({key, count.pass, count.fail, count.notRun, count.refused});
    return rows;
}

// The start of the hour a moment falls in, local time, as the hour's key.
// Every zone's offset is a whole number of quarter hours: the key is
// worked out once per quarter hour of UTC, not once per chip.
class HourKeys {
public:
    const QString &of(const QDateTime &moment)
    {
        const qint64 quarter = moment.toMSecsSinceEpoch() / kQuarterMs;
        auto [key, added] = m_keys.try_emplace(quarter);
        if (added) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(quarter * kQuarterMs).toLocalTime();
            key->second =
                QDateTime(local.date(), QTime(local.time().hour(), 0)).toString(QStringLiteral("yyyy-MM-ddTHH:00"));
        }
        return key->second;
    }

private:
    static constexpr qint64 kQuarterMs = 15 * 60 * 1000;
    std::map<qint64, QString> m_keys;
};

constexpr qint64 kYieldStepSeconds = 15 * 60;
// The rate of a shift is taken over a minute at least.
constexpr qint64 kShortestRateSeconds = 60;
// Numbers that last longer than a century at the rate: no time is given.
constexpr double kNeverSeconds = 100.0 * 365 * 24 * 3600;

// A chip's name as the log's chip index keeps it: trimmed, in lower case,
// without - and : (a MAC address either way, a digest).
QString chipKey(const QString &value)
{
    QString key = value.trimmed().toLower();
    key.remove(u'-');
    key.remove(u':');
    return key;
}

// The yield, cumulative, at the end of each quarter hour from `begin` up to
// `last`, over chips in the order of time.
std::vector<YieldPoint> yieldOver(const std::vector<std::pair<QDateTime, ChipOutcome>> &timeline,
                                  const QDateTime &begin, const QDateTime &last)
{
    std::vector<YieldPoint> points;
    auto chip = timeline.begin();
    ShiftCount sofar;
    for (QDateTime at = begin.addSecs(kYieldStepSeconds);; at = at.addSecs(kYieldStepSeconds)) {
        const QDateTime point = std::min(at, last);
        for (; chip != timeline.end() && chip->first < point; ++chip)
            sofar.add(chip->second);
        points.push_back({point, sofar.pass, sofar.pass + sofar.fail});
        if (point >= last)
            break;
    }
    return points;
}

// The format the first of `lines` with the field `name` gives it; empty:
// none does.
QString formatInLines(const std::vector<QJsonObject> &lines, const QString &name)
{
    for (const QJsonObject &line : lines) {
        for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
            if (entry[QStringLiteral("name")].toString() == name)
                return entry[QStringLiteral("format")].toString();
        }
    }
    return {};
}

// Each field's numbers left as the station heard of last says them (its
// heartbeats' numbers, the latest first; its format, where none says it,
// that of the lines), the numbers programmed per hour from `firstChip` to
// `last`, and when they run out at that rate.
std::vector<FieldLeft> numbersLeft(const PgConnection::Rows &beats,
                                   const std::map<QString, std::set<std::uint64_t>> &programmed,
                                   const std::vector<QJsonObject> &lines, const QDateTime &firstChip,
                                   const QDateTime &last)
{
    std::map<QString, FieldLeft> fields;
    for (const QStringList &row : beats.rows) {
        for (const QJsonValue &entry : QJsonDocument::fromJson(row.value(0).toUtf8()).array()) {
            const QJsonObject said = entry.toObject();
            FieldLeft &field = fields[said.value(QStringLiteral("field")).toString()];
            if (field.left)
                continue;
            bool ok = false;
            const qulonglong left = said.value(QStringLiteral("left")).toString().toULongLong(&ok);
            if (ok)
                field.left = left;
            field.format = said.value(QStringLiteral("format")).toString();
        }
    }
    const double hours = std::max<qint64>(firstChip.secsTo(last), kShortestRateSeconds) / 3600.0;
    for (const auto &[name, values] : programmed)
        fields[name].perHour = double(values.size()) / hours;
    std::vector<FieldLeft> numbers;
    for (auto &[name, field] : fields) {
        field.field = name;
        if (field.format.isEmpty())
            field.format = formatInLines(lines, name);
        const double seconds = field.left && field.perHour > 0 ? double(*field.left) / field.perHour * 3600.0 : -1;
        if (seconds >= 0 && seconds < kNeverSeconds)
            field.runsOutAt = last.addSecs(qint64(seconds));
        numbers.push_back(field);
    }
    return numbers;
}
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
    int version = 0;
    if (openLineDatabase(m_connection, uri, &reason, &version)) {
        m_heartbeats = version >= 3;
        return true;
    }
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

bool LineDashboard::linesBetween(const QDateTime &since, const QDateTime &until, LineParts parts,
                                 std::vector<QJsonObject> *lines, ReportProblem *problem, std::vector<QDateTime> *times)
{
    // The index compares the times as text; a second's margin on each side
    // takes in a time written without milliseconds, and the window is then
    // held to exactly. To be counted a line needs only the members that
    // LogTally and the shift's view read: a third of its bytes to send and
    // to parse.
    const char *query =
        parts == LineParts::Whole
            ? "SELECT line::text FROM zazovod_log WHERE line->>'time' >= $1 AND line->>'time' < $2 ORDER BY id"
            : "SELECT jsonb_build_object('time', line->'time', 'host', line->'host', 'port', line->'port', "
              "'operator', line->'operator', 'job', line->'job', 'result', line->'result', 'reason', "
              "line->'reason', 'code', line->'code', 'fields', line->'fields', 'serial_value', "
              "line->'serial_value')::text "
              "FROM zazovod_log WHERE line->>'time' >= $1 AND line->>'time' < $2 ORDER BY id";
    PgConnection::Rows found;
    if (!rows(query, {indexedTime(since.addSecs(-1)), indexedTime(until.addSecs(1))}, &found, problem))
        return false;
    // In UTC, as the lines' times are: a comparison with a local time
    // would ask the system for the zone's offset every time.
    const LineWindow window{since.toUTC(), until.toUTC()};
    for (const QStringList &row : found.rows) {
        const QJsonObject line = QJsonDocument::fromJson(row.value(0).toUtf8()).object();
        const QDateTime at = lineTime(line);
        if (!window.holds(at))
            continue;
        lines->push_back(line);
        if (times)
            times->push_back(at);
    }
    return true;
}

bool LineDashboard::stations(const QDateTime &now, std::vector<StationNow> *out, ReportProblem *problem)
{
    out->clear();
    if (!begin(problem))
        return false;
    if (!m_heartbeats)
        return end(problem);
    PgConnection::Rows found;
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
    std::vector<QDateTime> times;
    PgConnection::Rows beats;
    if (!begin(problem) || !linesBetween(out->begin, out->end, LineParts::Counted, &lines, problem, &times)
        || (m_heartbeats
            && !rows("SELECT numbers::text FROM zazovod_stations ORDER BY seen_at DESC", {}, &beats, problem))
        || !end(problem))
        return false;

    // Each chip's time and outcome, in the order of time (a spool sends
    // a station's lines late).
    std::vector<std::pair<QDateTime, ChipOutcome>> timeline;
    LogTally tally(shifts);
    std::map<QString, ShiftCount> hours;
    HourKeys hourKeys;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        tally.add(lines[i]);
        const ChipOutcome outcome = lineOutcome(lines[i]);
        timeline.emplace_back(times[i], outcome);
        hours[hourKeys.of(times[i])].add(outcome);
    }
    // A PC's chips are those of its boxes.
    std::map<QString, ShiftCount> hosts;
    for (const auto &[box, count] : tally.stations()) {
        ShiftCount &host = hosts[box.value(0)];
        host.pass += count.pass;
        host.fail += count.fail;
        host.notRun += count.notRun;
        host.refused += count.refused;
    }
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    out->total = tally.total();
    out->byStation = rowsOf(hosts);
    out->byHour = rowsOf(hours);
    for (const auto &[key, count] : tally.operators())
        out->byOperator.push_back({key.value(0), count.pass, count.fail, count.notRun, count.refused});
    for (const auto &[key, count] : tally.stations())
        out->byBox.push_back({key.join(u' '), count.pass, count.fail, count.notRun, count.refused});
    for (const auto &[key, count] : tally.reasonsByCount())
        out->reasons.push_back({key.value(1), count, key.value(0), key.value(2)});

    const QDateTime last = std::min(moment.toUTC(), out->end.toUTC());
    out->yield = yieldOver(timeline, out->begin.toUTC(), last);
    // The rate since the shift's first chip: a line that started late in
    // its shift is not taken for a slow one.
    const QDateTime firstChip = timeline.empty() ? last : std::max(out->begin, timeline.front().first);
    out->numbers = numbersLeft(beats, tally.programmed(), lines, firstChip, last);
    return true;
}

bool LineDashboard::findChip(const QString &value, std::vector<QJsonObject> *lines, ReportProblem *problem)
{
    lines->clear();
    // The index narrows the log down to the lines that may be of the chip:
    // those with its key (as typed, and a decimal number's value), or whose
    // SHA-256 starts with it; lineIsOfChip then says which are.
    const QString key = chipKey(value);
    if (key.isEmpty())
        return true;
    bool isNumber = false;
    const qulonglong number = value.trimmed().toULongLong(&isNumber, 10);
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{8,64}$"));
    const QString digestStart = digest.match(key).hasMatch() ? key + u'%' : QString();
    // Tables of version 2 have no such index: every line is looked at.
    const char *query = m_heartbeats ? "SELECT line::text FROM zazovod_log WHERE zazovod_chip_keys(line) && "
                                       "ARRAY[$1, $2]::text[] OR ($3 <> '' AND line->>'chip_sha256' LIKE $3) "
                                       "ORDER BY id"
                                     : "SELECT line::text FROM zazovod_log WHERE $1 || $2 || $3 IS NOT NULL "
                                       "ORDER BY id";
    PgConnection::Rows found;
    if (!begin(problem)
        || !rows(query, {key, isNumber ? QString::number(number) : key, digestStart}, &found, problem)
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
    return begin(problem) && linesBetween(worked->start(), worked->end(), LineParts::Whole, lines, problem)
           && end(problem);
}
