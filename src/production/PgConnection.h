// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

// One connection to a PostgreSQL server through libpq, for the line's
// shared serial numbers and run log. The connection string is the user's
// `postgresql:` URI in libpq's form; the password comes from PGPASSWORD or
// ~/.pgpass as libpq finds it, never from the URI (which is refused when it
// holds one, since command lines and logs are seen by others). Statements
// take their values as parameters, never inside the SQL text.
class PgConnection {
public:
    // The rows of a statement's result, each a list of its columns' texts
    // (an SQL NULL is a null QString).
    struct Rows {
        QList<QStringList> rows;
    };

    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Whether `text` names a PostgreSQL database (it starts with
    // "postgresql:" or "postgres:").
    static bool isUri(const QString &text);
    // Why the URI cannot be used (it is malformed, or holds a password);
    // none when it can.
    static ProductionProblem uriProblem(const QString &uri);
    // The URI without anything secret, to name the database in messages.
    static QString shownUri(const QString &uri);

    // Connects (again, after a lost connection); false with the server's or
    // libpq's reason.
    bool connect(const QString &uri, QString *error);
    // Connects again to the URI of the last connect(), after the server went
    // away (a restart, a network cut); false with the reason.
    bool reconnect(QString *error);
    // Connected, and no statement has found the server gone since.
    bool connected() const;

    // `name` as an SQL identifier, quoted as the server needs it (a role's
    // name in a GRANT, which takes no parameter); empty when not connected.
    QString identifier(const QString &name) const;

    // Runs one statement with `values` as $1, $2 ...; nothing on failure,
    // with the reason.
    std::optional<Rows> run(const char *sql, const QStringList &values, QString *error);

    // Runs statements that take no values, several in one text (the tables'
    // definitions).
    bool runScript(const char *sql, QString *error);

private:
    pg_conn *m_connection = nullptr;
    QString m_uri;
    bool m_lost = false; // a statement found the server gone: connected() is false until connect()
};
