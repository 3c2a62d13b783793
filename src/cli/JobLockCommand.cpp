// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JobLockCommand.h"

#include "programmer/BoxReport.h"
#include "cli/CliPrint.h"
#include "cli/CliTexts.h"
#include "cli/JobKeys.h"
#include "cli/JsonOutput.h"
#include "cli/ProductionTexts.h"
#include "cli/Refusal.h"
#include "production/DurableFiles.h"
#include "production/JobFile.h"
#include "production/JobLock.h"
#include "core/SystemError.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
// Replaces the job file at `path` by `job`, synced with its folder; the
// system's reason when it cannot.
std::optional<QString> writeJob(const QString &path, const QJsonObject &job)
{
    // QSaveFile writes to a temporary file and puts it in place of the job only at commit(). A
    // failure before that leaves the old job as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = QJsonDocument(job).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    // The new job is already in place at this point. A failure to sync the folder is still
    // reported, since the replacement might then not outlast a power cut.
    if (!syncFolderOf(path))
        return systemErrorText();
    return std::nullopt;
}
} // namespace

int runJobLock(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    const QString command = QStringLiteral("job-lock");
    std::vector<ProductionProblem> problems;
    // The job is only read here and lockRefusal() is not called, so an old lock that no longer
    // holds does not keep the job from being locked anew.
    const std::optional<JobFile> job = readJobFile(options.file, &problems);
    if (!job)
        return refuseRun(out, err, options.json, command, {QStringLiteral("job-refused"), productionTexts(problems)});
    const QString keyPath = jobKeyPath(options.jobKey);
    // Checking a job can go on without a key, but making a lock cannot, so an empty path ends the
    // command here.
    if (keyPath.isEmpty())
        return refuseRun(out, err, options.json, command, refusalFor(RefusalReason::MissingArgument, cliText(CliText::JobLockNeedsKey)));
    Refusal refusal;
    const std::optional<JobKey> key = jobKey(keyPath, *job, &refusal);
    if (!key)
        return refuseRun(out, err, options.json, command, refusal);
    // Works on a copy of the job's members. The old lock comes out first, so that the new one is
    // made from the other members alone and not from the lock it replaces.
    QJsonObject locked = job->members;
    locked.remove(QStringLiteral("lock"));
    const QJsonObject lock = makeJobLock(locked, *key);
    locked.insert(QStringLiteral("lock"), lock);
    // A job reached through a link is written where it lies.
    const QString where = QFileInfo(job->path).canonicalFilePath();
    if (const std::optional<QString> failure = writeJob(where, locked))
        return refuseRun(out, err, options.json, command,
                         {QStringLiteral("job-not-writable"), cliText(CliText::JobLockCannotWrite).arg(where, *failure)});
    if (options.json) {
        printText(out, QString::fromUtf8(jsonText(jsonOutput(command, ExitStatus::Ok), out)));
        return ExitStatus::Ok;
    }
    // Counts the entries the lock holds under "members", for the message only. The JSON form
    // returned above without this count.
    const qsizetype values = lock.value(QStringLiteral("members")).toObject().size();
    printText(out, cliText(CliText::JobLockDone).arg(QFileInfo(job->path).fileName(), key->id).arg(values) + u'\n');
    return ExitStatus::Ok;
}
