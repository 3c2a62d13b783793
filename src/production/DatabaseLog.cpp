// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/DatabaseLog.h"

#include "production/PgSchema.h"

bool DatabaseLog::open(const QString &uri, ProductionProblem *error)
{
    m_uri = uri;
    ProductionProblem reason;
    if (openLineDatabase(m_connection, uri, &reason))
        return true;
    *error = {ProductionProblemKind::DatabaseLogCannotKeep, {PgConnection::shownUri(uri)}, reason};
    return false;
}

bool DatabaseLog::append(const QByteArray &line, ProductionProblem *error)
{
    QString why;
    if (m_connection.connected()
        && m_connection.run("INSERT INTO zazovod_log (line) VALUES ($1::jsonb)", {QString::fromUtf8(line)}, &why))
        return true;
    *error = {ProductionProblemKind::DatabaseLogNotReached, {PgConnection::shownUri(m_uri)},
              why.isEmpty() ? ProductionProblem{ProductionProblemKind::DatabaseLost} : systemProblem(why)};
    return false;
}
