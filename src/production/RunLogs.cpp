// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/RunLogs.h"

#include "production/PgConnection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

// Builds the details that a run's log lines share and opens the log they go to. open() picks the
// database or the file by the form of `where`, and the object it fills is what the heartbeat later
// depends on. stationHeartbeat() therefore gives nothing until open() has been called with a
// database URI.
RunLogContext newRunLogContext(const RunLogSubject &subject)
{
    RunLogContext context;
    context.host = QSysInfo::machineHostName();
    // Padding keeps each id at 16 digits: 0x1f becomes fourteen zeros and then 1f.
    context.run = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    context.started = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    context.version = QCoreApplication::applicationVersion();
    context.operatorName = subject.operatorName;
    if (subject.loadsFile) {
        // "-" stays as given, since absoluteFilePath() would turn it into a path in the current
        // directory.
        context.file = subject.file == QLatin1String("-") ? subject.file : QFileInfo(subject.file).absoluteFilePath();
        context.fileSha256 =
            QString::fromLatin1(QCryptographicHash::hash(subject.fileBytes, QCryptographicHash::Sha256).toHex());
    }
    context.jobPath = subject.jobPath;
    context.jobSha256 = subject.jobSha256;
    context.product = subject.product;
    return context;
}

bool RunLogs::open(const QString &where, const DatabaseLogSettings &settings, LogRefusal *refusal)
{
    if (PgConnection::isUri(where)) {
        m_databaseUri = where;
        database = std::make_unique<DatabaseLog>();
        // Set ahead of the result, so it means something only when open() returns false.
        refusal->reason = QStringLiteral("log-not-writable");
        return database->open(where, settings, &refusal->problem);
    }
    file = std::make_unique<RunLog>();
    return file->open(where, &refusal->problem, &refusal->reason);
}

StationHeartbeat *RunLogs::stationHeartbeat()
{
    // Marked before connecting, so a failed attempt is not repeated and later calls return null.
    if (!m_heartbeatTried && database) {
        m_heartbeatTried = true;
        heartbeat = std::make_unique<StationHeartbeat>();
        if (!heartbeat->open(m_databaseUri))
            heartbeat.reset();
    }
    return heartbeat.get();
}
