// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/LogSpool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

// Keeps log lines in a file on this PC by way of the run log it wraps, and hands them back in
// batches. open() comes first: append() writes through the log it opened, and readBack() reads the
// file at that log's path through a handle of its own. A failure to open or append carries the
// log's own problem inside it as the cause, while readBack() names the line or the file error
// directly.
QString defaultSpoolPath(const QString &job)
{
    const QString name = QStringLiteral("zazovod.spool");
    return job.isEmpty() ? QDir::current().absoluteFilePath(name) : QFileInfo(job).absoluteDir().absoluteFilePath(name);
}

bool LogSpool::open(const QString &path, ProductionProblem *error)
{
    ProductionProblem why;
    if (m_log.open(path, &why))
        return true;
    *error = {ProductionProblemKind::SpoolCannotKeep, {path}, why};
    return false;
}

bool LogSpool::append(const QByteArray &line, ProductionProblem *error)
{
    ProductionProblem why;
    if (m_log.append(line, &why))
        return true;
    *error = {ProductionProblemKind::SpoolCannotKeep, {path()}, why};
    return false;
}

bool LogSpool::readBack(qsizetype size, const std::function<bool(const QList<Line> &)> &batch,
                        ProductionProblem *error) const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        *error = {ProductionProblemKind::LogCannotRead, {path(), file.errorString()}};
        return false;
    }
    QList<Line> lines;
    qint64 number = 0;
    // A last line without its end is one another station is writing now:
    // it is that station's to send.
    while (!file.atEnd()) {
        QByteArray text = file.readLine();
        if (!text.endsWith('\n'))
            break;
        text.chop(1);
        // Counted before blank lines are skipped, so a problem names the line's real place in the
        // file.
        ++number;
        if (text.trimmed().isEmpty())
            continue;
        QJsonParseError parsed{};
        const QJsonDocument document = QJsonDocument::fromJson(text, &parsed);
        if (parsed.error != QJsonParseError::NoError || !document.isObject()) {
            *error = {ProductionProblemKind::LogLineNotJson, {QString::number(number), path()}};
            return false;
        }
        // A missing id and one that is not a string both come out empty, and both are refused.
        const QString id = document.object().value(QStringLiteral("id")).toString();
        if (id.isEmpty()) {
            *error = {ProductionProblemKind::SpoolLineWithoutId, {QString::number(number), path()}};
            return false;
        }
        lines.append({id, text});
        if (lines.size() >= size) {
            // The list is cleared after this call, so `batch` must copy what it keeps. Five lines
            // at size 2 arrive as 2, 2 and 1; batches taken before a later bad line stay taken.
            if (!batch(lines))
                return false;
            lines.clear();
        }
    }
    // A failed read also gives a text without a line end and leaves the loop, so only this check
    // tells it from an unfinished last line.
    if (file.error() != QFileDevice::NoError) {
        *error = {ProductionProblemKind::LogCannotRead, {path(), file.errorString()}};
        return false;
    }
    return lines.isEmpty() || batch(lines);
}
