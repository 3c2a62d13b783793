// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JobKeys.h"

#include "cli/CliTexts.h"
#include "cli/ProductionTexts.h"
#include "core/ProgramSettings.h"

#include <QFileInfo>

QString jobKeyPath(const QString &option)
{
    if (!option.isEmpty())
        return option;
    // A setting that is not there gives an empty string, which lockRefusal() takes as no key and
    // runJobLock() refuses.
    return openProgramSettings()->value(QStringLiteral("JobKey")).toString();
}

std::optional<JobKey> jobKey(const QString &path, const JobFile &job, Refusal *refusal)
{
    ProductionProblem problem;
    const QFileInfo named(job.path);
    // The job's folder is given twice: as the path names it and as it is with links resolved. For
    // /a/job.json that links to /b/job.json these are /a and /b, so readJobKey() can hold the key
    // against both.
    const QStringList folders{named.absolutePath(), QFileInfo(named.canonicalFilePath()).absolutePath()};
    std::optional<JobKey> key = readJobKey(path, folders, &problem);
    if (!key)
        *refusal = {QStringLiteral("job-key-refused"), productionText(problem)};
    return key;
}

std::optional<Refusal> lockRefusal(const JobFile &job, const QString &keyPath)
{
    std::optional<JobKey> key;
    if (!keyPath.isEmpty()) {
        Refusal refusal;
        key = jobKey(keyPath, job, &refusal);
        if (!key)
            return refusal;
    }
    // Runs without a key too: checkJobLock() then gets a null pointer and decides itself whether
    // the job may run.
    const std::vector<ProductionProblem> problems =
        checkJobLock(QFileInfo(job.path).fileName(), job.members, key ? &*key : nullptr);
    if (problems.empty())
        return std::nullopt;
    // The first problem says what is wrong; those after it name the values
    // that differ, which its text lists.
    ProductionProblem first = problems.front();
    // With three problems, the texts of the second and third are joined into one string, which
    // becomes one further value of the first. With a single problem its values stay as they are.
    if (problems.size() > 1) {
        QStringList values;
        for (std::size_t i = 1; i < problems.size(); ++i)
            values << productionText(problems[i]);
        first.values << values.join(cliText(CliText::ListComma));
    }
    return Refusal{QStringLiteral("job-lock-refused"), productionText(first)};
}
