// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

// A PostgreSQL server of the test's own: a new cluster in a temporary
// folder, listening on a Unix socket in that folder only (no TCP port),
// run as an unprivileged user when the test runs as root (the server
// refuses to run as root), stopped and removed when the object goes.
//
// With a password the cluster asks for it (scram-sha-256) on every
// connection; without one it trusts the socket.
class PostgresServer {
public:
    static constexpr const char *kUser = "zazovod";
    static constexpr const char *kDatabase = "line";

    explicit PostgresServer(QString password = {}) : m_password(std::move(password)) {}
    ~PostgresServer() { stop(); }
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // The folder of the server's programs, the newest version installed;
    // empty when PostgreSQL's server is not installed.
    static QString binFolder()
    {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
            if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    bool start(QString *error)
    {
        m_bin = binFolder();
        if (m_bin.isEmpty())
            return fail(error, QStringLiteral("PostgreSQL's server is not installed (/usr/lib/postgresql/*/bin/pg_ctl)"));
        if (!m_folder.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        if (::geteuid() == 0 && !giveToServerUser(m_folder.path()))
            return fail(error, QStringLiteral("cannot give %1 to the user nobody").arg(m_folder.path()));
        QStringList init{QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"), QString::fromLatin1(kUser),
                         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync"),
                         QStringLiteral("--no-instructions")};
        if (m_password.isEmpty()) {
            init << QStringLiteral("--auth=trust");
        } else {
            const QString pwfile = m_folder.filePath(QStringLiteral("pwfile"));
            QFile file(pwfile);
            if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toUtf8() + '\n') < 0)
                return fail(error, QStringLiteral("cannot write %1").arg(pwfile));
            file.close();
            giveToServerUser(pwfile);
            init << QStringLiteral("--auth=scram-sha-256") << (QStringLiteral("--pwfile=") + pwfile);
        }
        QString output;
        if (!runAsServer(QStringLiteral("initdb"), init, &output))
            return fail(error, QStringLiteral("initdb failed: ") + output);
        if (!startServer(&output))
            return fail(error, QStringLiteral("pg_ctl start failed: ") + output);
        m_running = true;
        if (!runAsServer(QStringLiteral("createdb"),
                         {QStringLiteral("-h"), socketFolder(), QStringLiteral("-U"), QString::fromLatin1(kUser),
                          QString::fromLatin1(kDatabase)},
                         &output))
            return fail(error, QStringLiteral("createdb failed: ") + output);
        return true;
    }

    // Stops the server at once, as a crash or a power cut would, and starts
    // it again on the same data.
    bool restartImmediately(QString *error = nullptr) { return restart(QStringLiteral("immediate"), error); }

    // Stops the server in `mode` ("fast": its connections are told and
    // closed; "immediate": as a crash) and starts it again on the same data.
    bool restart(const QString &mode, QString *error = nullptr)
    {
        return stopFor(mode, error) && startAgain(error);
    }

    // Stops the server in `mode` and leaves it stopped, as a server that
    // stays away; startAgain() brings it back.
    bool stopFor(const QString &mode, QString *error = nullptr)
    {
        QString output;
        if (!runAsServer(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"), mode,
                                                    QStringLiteral("-w"), QStringLiteral("stop")},
                         &output))
            return fail(error, QStringLiteral("pg_ctl stop failed: ") + output);
        return true;
    }

    bool startAgain(QString *error = nullptr)
    {
        QString output;
        if (!startServer(&output))
            return fail(error, QStringLiteral("pg_ctl start failed: ") + output);
        return true;
    }

    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        runAsServer(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"),
                                               QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                    nullptr);
    }

    QString socketFolder() const { return m_folder.path(); }
    // The connection URI of the test's database, in libpq's form; never
    // with the password, which comes from PGPASSWORD or ~/.pgpass.
    QString uri() const { return uri(QString::fromLatin1(kUser)); }
    // The same for another role, or another database.
    QString uri(const QString &user, const QString &database = QString::fromLatin1(kDatabase)) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(database, socketFolder(), user);
    }

    // Runs SQL through psql; the rows unaligned, without headers, one a line.
    bool psql(const QString &sql, QString *output) const { return psqlAt(uri(), sql, output); }

    // The same, connected to `at` (another role, another database).
    bool psqlAt(const QString &at, const QString &sql, QString *output) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!m_password.isEmpty())
            environment.insert(QStringLiteral("PGPASSWORD"), m_password);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                                               QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                               QStringLiteral("-d"), at, QStringLiteral("-c"), sql});
        const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
        if (output)
            *output = QString::fromUtf8(ok ? process.readAllStandardOutput() : process.readAllStandardError()).trimmed();
        return ok;
    }

    // psql's answer to `sql`, or "(failed: reason)".
    QString answer(const QString &sql) const
    {
        QString out;
        return psql(sql, &out) ? out : QStringLiteral("(failed: %1)").arg(out);
    }

private:
    QString dataFolder() const { return m_folder.filePath(QStringLiteral("data")); }

    bool startServer(QString *output)
    {
        return runAsServer(QStringLiteral("pg_ctl"),
                           {QStringLiteral("-D"), dataFolder(), QStringLiteral("-l"), m_folder.filePath(QStringLiteral("server.log")),
                            QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                            QStringLiteral("-k %1 -c listen_addresses= -c fsync=off").arg(socketFolder()),
                            QStringLiteral("start")},
                           output);
    }

    static bool giveToServerUser(const QString &path)
    {
        // nobody:nogroup
        return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
    }

    bool runAsServer(const QString &program, const QStringList &arguments, QString *output) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(m_folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!m_password.isEmpty())
            environment.insert(QStringLiteral("PGPASSWORD"), m_password);
        process.setProcessEnvironment(environment);
        const QString path = m_bin + u'/' + program;
        if (::geteuid() == 0)
            process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                                 QStringLiteral("--"), path} + arguments);
        else
            process.start(path, arguments);
        const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return ok;
    }

    static bool fail(QString *error, const QString &why)
    {
        if (error)
            *error = why;
        return false;
    }

    QString m_password;
    QTemporaryDir m_folder;
    QString m_bin;
    bool m_running = false;
};

// In a Qt Test function (the test includes QTest): starts `server`, or
// skips the test when this machine has no PostgreSQL server, or fails it
// when the server does not start.
#define START_SERVER(server)                                                                                           \
    QString startError;                                                                                                \
    if (PostgresServer::binFolder().isEmpty())                                                                         \
        QSKIP("PostgreSQL's server is not installed");                                                                 \
    QVERIFY2((server).start(&startError), qPrintable(startError))
