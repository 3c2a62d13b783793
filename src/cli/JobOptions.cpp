// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JobOptions.h"

#include "cli/CliOptionNames.h"
#include "cli/CliTexts.h"
#include "cli/ProductionTexts.h"

#include <QCommandLineParser>

namespace {
// The options that may come with --job: which boxes, how many chips, who.
const QStringList kWithJob{CliOption::Job, CliOption::Port, QStringLiteral("p"), CliOption::Sim,
                           CliOption::Repeat, CliOption::RepeatCount, QStringLiteral("operator"),
                           CliOption::DbWait};
} // namespace

QStringList jobArguments(const JobFile &job)
{
    QStringList arguments{job.command, job.file, QStringLiteral("--chip"), job.chip};
    for (const JobField &field : job.fields) {
        arguments << QStringLiteral("--serial") << field.field;
        if (!field.state.isNull())
            arguments << QStringLiteral("--serial-state") << field.state;
        if (!field.end.isNull())
            arguments << QStringLiteral("--serial-end") << field.end;
    }
    if (job.overwrites)
        arguments << QStringLiteral("--serial-overwrites");
    if (job.warn)
        arguments << QStringLiteral("--serial-warn") << QString::number(*job.warn);
    if (!job.log.isEmpty())
        arguments << QStringLiteral("--log") << job.log;
    if (!job.spool.isEmpty())
        arguments << QStringLiteral("--spool") << job.spool;
    return arguments;
}

std::optional<Refusal> expandJob(const QCommandLineParser &parser, const QString &program, QStringList *expanded,
                                 JobFile *job)
{
    using namespace CliOption;
    if (!parser.isSet(Job))
        return std::nullopt;
    for (const QString &name : parser.optionNames()) {
        if (!kWithJob.contains(name))
            return usageRefusal(cliText(CliText::JobOptionRefused).arg(name.size() == 1 ? QStringLiteral("-") + name
                                                                                        : QStringLiteral("--") + name));
    }
    if (parser.values(Job).size() > 1)
        return usageRefusal(cliText(CliText::JobTwice));
    if (!parser.positionalArguments().isEmpty())
        return usageRefusal(cliText(CliText::JobNoCommand).arg(parser.positionalArguments().constFirst()));
    std::vector<ProductionProblem> problems;
    const std::optional<JobFile> read = readJobFile(parser.value(Job), &problems);
    if (!read)
        return Refusal{QStringLiteral("job-refused"), productionTexts(problems)};
    *job = *read;
    *expanded = QStringList{program} + jobArguments(*job);
    for (const QString &port : parser.values(Port))
        *expanded << QStringLiteral("--port") << port;
    if (parser.isSet(Sim))
        *expanded << QStringLiteral("--sim");
    if (parser.isSet(Repeat))
        *expanded << QStringLiteral("--repeat");
    if (parser.isSet(RepeatCount))
        *expanded << QStringLiteral("--repeat-count") << parser.value(RepeatCount);
    if (parser.optionNames().contains(QStringLiteral("operator")))
        *expanded << QStringLiteral("--operator") << parser.value(QStringLiteral("operator"));
    if (parser.isSet(DbWait))
        *expanded << QStringLiteral("--db-wait") << parser.value(DbWait);
    return std::nullopt;
}
