// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/DatabaseLog.h"

#include "production/PgSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace {
using Clock = std::chrono::steady_clock;

// Lines sent in one statement: a spool that waited long goes in a few.
constexpr qsizetype kBatch = 200;
// How often the end of a run asks the database again.
constexpr unsigned long kRetryMilliseconds = 250;

// Several lines in one insert, in their order; a line the database has
// (sent before, its answer lost; or sent by another station of this PC) is
// left as it is.
constexpr const char *kInsertLines =
    "INSERT INTO zazovod_log (line_id, line) "
    "SELECT l.line ->> 'id', l.line FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY AS l(line, n) "
    "ORDER BY l.n ON CONFLICT (line_id) DO NOTHING";

// Of the ids given (a JSON array), the places of those zazovod_log lacks.
constexpr const char *kMissingLines =
    "SELECT s.n FROM jsonb_array_elements_text($1::jsonb) WITH ORDINALITY AS s(id, n) "
    "WHERE NOT EXISTS (SELECT 1 FROM zazovod_log l WHERE l.line_id = s.id) ORDER BY s.n";

QString seconds(std::chrono::milliseconds time)
{
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(time).count());
}
} // namespace

bool DatabaseLog::open(const QString &uri, const DatabaseLogSettings &settings, ProductionProblem *error)
{
    m_uri = uri;
    m_settings = settings;
    if (!m_spool.open(settings.spool, error))
        return false;
    ProductionProblem reason;
    if (!openLineDatabase(m_connection, uri, &reason)) {
        *error = {ProductionProblemKind::DatabaseLogCannotKeep, {PgConnection::shownUri(uri)}, reason};
        return false;
    }
    if (!m_spool.readBack(
            kBatch, [&](const QList<LogSpool::Line> &lines) { return collectMissing(lines, error); }, error))
        return false;
    m_sentAtStart = m_waiting.size();
    QString why;
    switch (sendWaiting(&why)) {
    case Sent::All: return true;
    case Sent::Away:
        // Gone again at once: the lines wait in the spool as any others.
        m_awaySince = Clock::now();
        m_sentAtStart = 0;
        return true;
    case Sent::Refused: break;
    }
    *error = {ProductionProblemKind::DatabaseLogCannotKeep, {PgConnection::shownUri(uri)}, systemProblem(why)};
    return false;
}

bool DatabaseLog::collectMissing(const QList<LogSpool::Line> &lines, ProductionProblem *error)
{
    QJsonArray ids;
    for (const LogSpool::Line &line : lines)
        ids.append(line.id);
    QString why;
    const auto missing =
        m_connection.run(kMissingLines, {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}, &why);
    if (!missing) {
        *error = {ProductionProblemKind::DatabaseLogCannotKeep, {PgConnection::shownUri(m_uri)}, systemProblem(why)};
        return false;
    }
    for (const QStringList &row : missing->rows)
        m_waiting << lines.value(row.value(0).toLongLong() - 1).text;
    return true;
}

DatabaseLog::Sent DatabaseLog::sendWaiting(QString *why)
{
    // A connection found lost is opened again once at once: a server that
    // restarted while the station was idle answers the new one.
    bool reconnected = false;
    while (!m_waiting.isEmpty()) {
        if (!m_connection.connected()) {
            if (reconnected || !m_connection.reconnect(why))
                return Sent::Away;
            reconnected = true;
        }
        const qsizetype count = std::min(kBatch, m_waiting.size());
        const QByteArray lines = '[' + m_waiting.mid(0, count).join(',') + ']';
        if (m_connection.run(kInsertLines, {QString::fromUtf8(lines)}, why))
            m_waiting.remove(0, count);
        else if (m_connection.connected())
            return Sent::Refused;
    }
    return Sent::All;
}

ProductionProblem DatabaseLog::awayProblem(const QString &why) const
{
    const auto away = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *m_awaySince);
    return {ProductionProblemKind::DatabaseAway,
            {PgConnection::shownUri(m_uri), seconds(away), QString::number(m_waiting.size()), m_spool.path()},
            systemProblem(why)};
}

bool DatabaseLog::append(const QByteArray &line, ProductionProblem *error)
{
    ProductionProblem spoolProblem;
    const bool spooled = m_spool.append(line, &spoolProblem);
    m_waiting << line;
    QString why;
    const Sent sent = sendWaiting(&why);
    if (!spooled) {
        // A spool that cannot be written cannot keep the next line while
        // the database is away: the station stops, this line kept if the
        // database took it.
        m_keptAnyway = sent == Sent::All;
        *error = spoolProblem;
        return false;
    }
    m_keptAnyway = true;
    switch (sent) {
    case Sent::All: m_awaySince.reset(); return true;
    case Sent::Refused:
        *error = {ProductionProblemKind::DatabaseLogNotReached, {PgConnection::shownUri(m_uri)}, systemProblem(why)};
        return false;
    case Sent::Away: break;
    }
    if (!m_awaySince)
        m_awaySince = Clock::now();
    // The line waits in the spool; no one waits for it.
    if (Clock::now() - *m_awaySince < m_settings.wait.patience)
        return true;
    *error = awayProblem(why);
    m_awayTold = true;
    return false;
}

bool DatabaseLog::finish(ProductionProblem *error)
{
    if (m_waiting.isEmpty())
        return true;
    const Clock::time_point since = m_awaySince.value_or(Clock::now());
    QString why;
    for (;;) {
        const Sent sent = sendWaiting(&why);
        if (sent == Sent::All) {
            m_awaySince.reset();
            return true;
        }
        if (sent == Sent::Refused) {
            *error = {ProductionProblemKind::DatabaseLogNotReached,
                      {PgConnection::shownUri(m_uri)},
                      systemProblem(why)};
            return false;
        }
        // The station stopped saying where its lines are: nothing new to say.
        if (m_settings.wait.over(since) && m_awayTold) {
            *error = {};
            return false;
        }
        if (m_settings.wait.over(since))
            break;
        if (!m_awaySince)
            m_awaySince = Clock::now();
        QThread::msleep(kRetryMilliseconds);
    }
    *error = {ProductionProblemKind::DatabaseLinesKept,
              {QString::number(m_waiting.size()), m_spool.path(), PgConnection::shownUri(m_uri)},
              systemProblem(why)};
    return false;
}
