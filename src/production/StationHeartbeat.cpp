// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/StationHeartbeat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <pthread.h>
#include <signal.h>

namespace {
// Keeps one database row per host and port list up to date from a worker thread of its own. beat()
// and finish() only leave a beat in m_pending under m_mutex and signal m_changed; run() takes it
// out, unlocks and has send() write it with the upsert below. A newer beat replaces one not yet
// sent, because the row holds just the latest state. open() has to succeed first: without the
// thread, beats are dropped.
constexpr const char *kUpsert = R"SQL(
INSERT INTO zazovod_stations (host, ports, operator, job, job_sha256, boxes_loaded, boxes_away, round, round_running,
    shift_pass, shift_fail, shift_not_run, shift_refused, last_failure_reason, last_failure_port, last_failure_at,
    numbers, started_at, seen_at, last_round_seconds, stopped_after, ended)
VALUES ($1, $2::jsonb, nullif($3, ''), nullif($4, ''), nullif($5, ''), $6, $7, $8, $9, $10, $11, $12, $13,
    nullif($14, ''), nullif($15, ''), nullif($16, '')::timestamptz, $17::jsonb, $18::timestamptz, now(),
    nullif($19, '')::double precision, $20, $21)
ON CONFLICT (host, ports) DO UPDATE SET operator = EXCLUDED.operator, job = EXCLUDED.job,
    job_sha256 = EXCLUDED.job_sha256, boxes_loaded = EXCLUDED.boxes_loaded, boxes_away = EXCLUDED.boxes_away,
    round = EXCLUDED.round, round_running = EXCLUDED.round_running, shift_pass = EXCLUDED.shift_pass,
    shift_fail = EXCLUDED.shift_fail, shift_not_run = EXCLUDED.shift_not_run, shift_refused = EXCLUDED.shift_refused,
    last_failure_reason = EXCLUDED.last_failure_reason, last_failure_port = EXCLUDED.last_failure_port,
    last_failure_at = EXCLUDED.last_failure_at, numbers = EXCLUDED.numbers, started_at = EXCLUDED.started_at,
    seen_at = now(), last_round_seconds = EXCLUDED.last_round_seconds, stopped_after = EXCLUDED.stopped_after,
    ended = EXCLUDED.ended
)SQL";

QString utcMoment(const QDateTime &moment)
{
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QString jsonText(const QJsonValue &value)
{
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

double stoppedAfterSeconds(const StationBeat &beat, const HeartbeatTiming &timing)
{
    const double waiting = std::chrono::duration<double>(timing.waiting).count();
    if (!beat.roundRunning)
        return 3 * waiting;
    // Half the first round's allowance, because the sum below doubles it: with the default 120 s
    // this is 60, and the promise becomes 2 * 60 + 5 = 125 s.
    const double round = beat.lastRoundSeconds ? *beat.lastRoundSeconds
                                               : std::chrono::duration<double>(timing.firstRound).count() / 2;
    // The floor keeps a short round from promising less than a waiting station does: a 2 s round
    // gives 2 * 2 + 5 = 9 s, raised to 15.
    return std::max(2 * round + waiting, 3 * waiting);
}

StationHeartbeat::~StationHeartbeat()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        // Dropping the unsent beat lets the thread return at its next check; a send already under
        // way is still waited for by the join.
        m_pending.reset();
    }
    m_changed.notify_all();
    // After finish() the thread is already joined, and if open() failed there was none.
    if (m_worker.joinable())
        m_worker.join();
}

bool StationHeartbeat::open(const QString &uri)
{
    QString why;
    if (isOpen() || !m_connection.connect(uri, &why))
        return false;
    // to_regclass yields NULL for a missing table instead of an error, so an older database
    // answers with a plain false.
    const auto there = m_connection.run("SELECT to_regclass('zazovod_stations') IS NOT NULL", {}, &why);
    if (!there || there->rows.value(0).value(0) != QLatin1String("t"))
        return false;
    // The thread takes no signal: a Ctrl-C goes to the station's own
    // thread, whose wait for the operator it has to cut short.
    sigset_t all, before;
    // A new thread inherits its creator's signal mask, so everything is blocked before the thread
    // starts and the old mask is put back afterwards.
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    m_worker = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return true;
}

void StationHeartbeat::beat(const StationBeat &beat)
{
    if (!isOpen())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_pending = beat;
    }
    m_changed.notify_all();
}

void StationHeartbeat::finish(StationBeat beat)
{
    if (!isOpen())
        return;
    beat.ended = true;
    {
        const std::lock_guard lock(m_mutex);
        m_pending = std::move(beat);
        // Set under the same lock as the beat, so the thread cannot see the stop without the final
        // beat that goes with it.
        m_stop = true;
    }
    m_changed.notify_all();
    // Once joined, isOpen() is false, and later calls of beat() or finish() do nothing.
    m_worker.join();
}

void StationHeartbeat::run()
{
    std::unique_lock lock(m_mutex);
    // Until a first beat has come, m_last is only a default value; this flag keeps the timed wait
    // from sending it.
    bool sentOnce = false;
    for (;;) {
        // A waiting station beats again after its interval; one whose
        // round runs beats when the round is done.
        const bool waiting = sentOnce && !m_last.roundRunning && !m_last.ended;
        if (waiting)
            m_changed.wait_for(lock, m_timing.waiting, [this] { return m_pending || m_stop; });
        else
            m_changed.wait(lock, [this] { return m_pending || m_stop; });
        // The pending beat is looked at before m_stop, so finish() still gets its beat sent. A
        // timeout while waiting passes all the branches and sends m_last again.
        if (m_pending) {
            m_last = *m_pending;
            m_pending.reset();
        } else if (m_stop) {
            return;
        } else if (!waiting) {
            continue;
        }
        const StationBeat beat = m_last;
        // Taken before unlocking: if finish() is called during the send, this stays false and the
        // loop goes round once more for its beat.
        const bool last = m_stop;
        lock.unlock();
        send(beat);
        sentOnce = true;
        lock.lock();
        if (last && !m_pending)
            return;
    }
}

bool StationHeartbeat::send(const StationBeat &beat)
{
    QString why;
    // One attempt to reconnect per beat. If it fails this beat is lost, and run() goes on to the
    // next without looking at the result.
    if (!m_connection.connected() && !m_connection.reconnect(&why))
        return false;
    QJsonArray ports;
    for (const QString &port : beat.ports)
        ports.append(port);
    QJsonArray numbers;
    // The count goes as text, since a JSON number held as a double is exact only up to 2^53.
    for (const NumbersLeftNow &field : beat.numbers)
        numbers.append(QJsonObject{{QStringLiteral("field"), field.field},
                                   {QStringLiteral("format"), field.format},
                                   {QStringLiteral("left"), QString::number(static_cast<qulonglong>(field.left))}});
    // The order must match $1 to $21 in kUpsert. Empty texts become NULL there where nullif
    // stands; $18 has none, so an unset start time is replaced by the present moment.
    const QStringList values{
        beat.host,
        jsonText(ports),
        beat.operatorName,
        beat.job,
        beat.jobSha256,
        QString::number(beat.boxesLoaded),
        QString::number(beat.boxesAway),
        QString::number(beat.round),
        flag(beat.roundRunning),
        QString::number(beat.shift.pass),
        QString::number(beat.shift.fail),
        QString::number(beat.shift.notRun),
        QString::number(beat.shift.refused),
        beat.lastFailureReason,
        beat.lastFailurePort,
        utcMoment(beat.lastFailureAt),
        jsonText(numbers),
        utcMoment(beat.startedAt.isValid() ? beat.startedAt : QDateTime::currentDateTimeUtc()),
        beat.lastRoundSeconds ? QString::number(*beat.lastRoundSeconds, 'f', 3) : QString(),
        QString::number(stoppedAfterSeconds(beat, m_timing), 'f', 3),
        flag(beat.ended),
    };
    return m_connection.run(kUpsert, values, &why).has_value();
}
