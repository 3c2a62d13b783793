#include "production/DatabaseLog.h"

#include "cli/CliTexts.h"
#include "production/PgSchema.h"

bool DatabaseLog::open(const QString &uri, QString *error)
{
    m_uri = uri;
    QString reason;
    if (openLineDatabase(m_connection, uri, &reason))
        return true;
    *error = cliText(CliText::DatabaseLogCannotKeep).arg(PgConnection::shownUri(uri), reason);
    return false;
}

bool DatabaseLog::append(const QByteArray &line, QString *error)
{
    QString why;
    if (m_connection.connected()
        && m_connection.run("INSERT INTO zazovod_log (line) VALUES ($1::jsonb)", {QString::fromUtf8(line)}, &why))
        return true;
    *error = cliText(CliText::DatabaseLogNotReached)
                 .arg(PgConnection::shownUri(m_uri), why.isEmpty() ? cliText(CliText::DatabaseLost) : why);
    return false;
}
