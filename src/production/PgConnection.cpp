// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/PgConnection.h"


#include <libpq-fe.h>

#include <vector>

namespace {

QString libpqText(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

// The URI's options as libpq reads them; null when it cannot be read, with
// the reason.
PQconninfoOption *parsed(const QString &uri, QString *error)
{
    char *message = nullptr;
    PQconninfoOption *options = PQconninfoParse(uri.toUtf8().constData(), &message);
    if (!options) {
        *error = message ? libpqText(message) : QStringLiteral("not a connection URI");
        PQfreemem(message);
    }
    return options;
}

// Whether a statement failed because the server is gone (or going), not
// because it refused the statement: libpq's own errors carry no SQLSTATE,
// and the server's say a connection exception (class 08) or a shutdown
// (57P01-57P03).
bool lostBy(pg_conn *connection, const PGresult *result)
{
    if (PQstatus(connection) != CONNECTION_OK || !result)
        return true;
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (!state || !*state)
        return true;
    const QByteArray code(state);
    return code.startsWith("08") || code.startsWith("57P");
}

} // namespace

PgConnection::PgConnection() = default;

PgConnection::~PgConnection()
{
    if (m_connection)
        PQfinish(m_connection);
}

bool PgConnection::isUri(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql:")) || text.startsWith(QLatin1String("postgres:"));
}

ProductionProblem PgConnection::uriProblem(const QString &uri)
{
    QString error;
    PQconninfoOption *options = parsed(uri, &error);
    if (!options)
        return error.isEmpty() ? ProductionProblem{} : systemProblem(error);
    ProductionProblem problem;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            problem = {ProductionProblemKind::DatabasePasswordInUri};
    }
    PQconninfoFree(options);
    return problem;
}

QString PgConnection::shownUri(const QString &uri)
{
    QString error;
    PQconninfoOption *options = parsed(uri, &error);
    if (!options)
        return QStringLiteral("postgresql:");
    QStringList parts;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        const QByteArray keyword(option->keyword);
        if (option->val && *option->val && (keyword == "host" || keyword == "port" || keyword == "dbname"
                                            || keyword == "user"))
            parts << QStringLiteral("%1=%2").arg(QString::fromLatin1(keyword), QString::fromUtf8(option->val));
    }
    PQconninfoFree(options);
    return QStringLiteral("postgresql: ") + parts.join(u' ');
}

bool PgConnection::connect(const QString &uri, QString *error)
{
    m_uri = uri;
    m_lost = false;
    if (m_connection)
        PQfinish(m_connection);
    // A server that is away over the network (no answer at all, not even
    // a refusal) ends an attempt after a few seconds, and a statement whose
    // bytes go unanswered too, so that a station's wait for its database
    // keeps its own time; the URI's own settings come after these and win.
    const QByteArray dbname = uri.toUtf8();
    const char *const keywords[] = {"connect_timeout", "tcp_user_timeout", "dbname", nullptr};
    const char *const values[] = {"10", "10000", dbname.constData(), nullptr};
    m_connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        *error = libpqText(PQerrorMessage(m_connection));
        PQfinish(m_connection);
        m_connection = nullptr;
        return false;
    }
    // The server's notices ("relation ... already exists, skipping") are not
    // for the operator's terminal.
    PQsetNoticeProcessor(m_connection, [](void *, const char *) {}, nullptr);
    return true;
}

bool PgConnection::reconnect(QString *error)
{
    return connect(m_uri, error);
}

QString PgConnection::identifier(const QString &name) const
{
    if (!m_connection)
        return {};
    const QByteArray bytes = name.toUtf8();
    char *quoted = PQescapeIdentifier(m_connection, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const QString text = quoted ? QString::fromUtf8(quoted) : QString();
    PQfreemem(quoted);
    return text;
}

bool PgConnection::connected() const
{
    return m_connection && !m_lost && PQstatus(m_connection) == CONNECTION_OK;
}

std::optional<PgConnection::Rows> PgConnection::run(const char *sql, const QStringList &values, QString *error)
{
    if (!m_connection) {
        *error = QStringLiteral("not connected");
        return std::nullopt;
    }
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(values.size()));
    std::vector<const char *> pointers;
    for (const QString &value : values) {
        texts.push_back(value.toUtf8());
        pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    PGresult *result = PQexecParams(m_connection, sql, static_cast<int>(pointers.size()), nullptr, pointers.data(),
                                    nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *error = libpqText(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection));
        if (error->isEmpty())
            *error = libpqText(PQerrorMessage(m_connection));
        m_lost = m_lost || lostBy(m_connection, result);
        PQclear(result);
        return std::nullopt;
    }
    Rows rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList columns;
        for (int column = 0; column < PQnfields(result); ++column)
            columns << (PQgetisnull(result, row, column) ? QString() : QString::fromUtf8(PQgetvalue(result, row, column)));
        rows.rows << columns;
    }
    PQclear(result);
    return rows;
}

bool PgConnection::runScript(const char *sql, QString *error)
{
    if (!m_connection) {
        *error = QStringLiteral("not connected");
        return false;
    }
    PGresult *result = PQexec(m_connection, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok) {
        *error = libpqText(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection));
        m_lost = m_lost || lostBy(m_connection, result);
    }
    PQclear(result);
    return ok;
}
