// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JobOptions.h"

#include "cli/CliOptionNames.h"
#include "cli/CliTexts.h"
#include "cli/JobKeys.h"
#include "cli/ProductionTexts.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
// The options that may come with --job: which boxes, how many chips, who.
const QStringList kWithJob{CliOption::Job, CliOption::Port, QStringLiteral("p"), CliOption::Sim,
                           CliOption::Repeat, CliOption::RepeatCount, CliOption::Operator, CliOption::Key,
                           CliOption::Renumber, CliOption::DbWait};
} // namespace

QStringList jobArguments(const JobFile &job)
{
    // The command and the file come first, as positional arguments; the options follow them.
    QStringList arguments{job.command, job.file, QStringLiteral("--chip"), job.chip};
    for (const JobField &field : job.fields) {
        // Each field's state and end come right behind its own --serial. A field F with state S
        // and no end gives "--serial F --serial-state S", and then the next field begins.
        arguments << QStringLiteral("--serial") << field.field;
        // Tests for null and not for empty: a state that is present but empty is still passed on
        // as an empty argument. The same goes for the end below.
        if (!field.state.isNull())
            arguments << QStringLiteral("--serial-state") << field.state;
        if (!field.end.isNull())
            arguments << QStringLiteral("--serial-end") << field.end;
    }
    if (job.overwrites)
        arguments << QStringLiteral("--serial-overwrites");
    if (job.pad)
        arguments << QStringLiteral("--pad");
    if (job.renumber)
        arguments << QStringLiteral("--renumber");
    // What counts is whether a number is given, so a warn of 0 is passed on as well.
    if (job.warn)
        arguments << QStringLiteral("--serial-warn") << QString::number(*job.warn);
    if (!job.log.isEmpty())
        arguments << QStringLiteral("--log") << job.log;
    for (const QString &shift : job.shifts)
        arguments << QStringLiteral("--shift") << shift;
    if (!job.spool.isEmpty())
        arguments << QStringLiteral("--spool") << job.spool;
    return arguments;
}

std::optional<Refusal> expandJob(const QCommandLineParser &parser, const QString &program, QStringList *expanded,
                                 JobFile *job)
{
    using namespace CliOption;
    // No refusal and an untouched `expanded` tell the caller that there is nothing to expand.
    if (!parser.isSet(Job))
        return std::nullopt;
    // report --job reads the job's log, fields and shifts itself.
    const bool report = parser.positionalArguments().value(0) == QLatin1String("report");
    // optionNames() gives the names as they were typed, without dashes. That is why the list has
    // an entry of its own for "p", and why the refusal puts one dash before a single letter and
    // two before longer names. For report no option is refused here.
    for (const QString &name : parser.optionNames()) {
        if (!report && !kWithJob.contains(name))
            return refusalFor(RefusalReason::OptionConflict, cliText(CliText::JobOptionRefused).arg(name.size() == 1 ? QStringLiteral("-") + name
                                                                                        : QStringLiteral("--") + name));
    }
    // value() would return the last of several, so a second --job is refused rather than letting
    // it quietly replace the first.
    if (parser.values(Job).size() > 1)
        return refusalFor(RefusalReason::OptionConflict, cliText(CliText::JobTwice));
    // The command comes from the job, so a typed one would clash with it. With report the command
    // itself is a positional argument and has to be let through.
    if (!report && !parser.positionalArguments().isEmpty())
        return refusalFor(RefusalReason::UnexpectedArgument, cliText(CliText::JobNoCommand).arg(parser.positionalArguments().constFirst()));
    std::vector<ProductionProblem> problems;
    const std::optional<JobFile> read = readJobFile(parser.value(Job), &problems);
    if (!read)
        return Refusal{QStringLiteral("job-refused"), productionTexts(problems)};
    // The lock is checked before anything is handed out: on a refusal neither `job` nor `expanded`
    // has been written.
    if (std::optional<Refusal> locked = lockRefusal(*read, jobKeyPath(parser.value(Key))))
        return locked;
    if (read->operatorRequired && !parser.isSet(Operator))
        return Refusal{QStringLiteral("operator-required"),
                       cliText(CliText::JobNeedsOperator).arg(QFileInfo(read->path).fileName())};
    *job = *read;
    // report gets the job alone; `expanded` stays as the caller passed it.
    if (report)
        return std::nullopt;
    *expanded = QStringList{program} + jobArguments(*job);
    // Each port gets its own --port, in the order typed, whether it was given in the long or the
    // short form.
    for (const QString &port : parser.values(Port))
        *expanded << QStringLiteral("--port") << port;
    if (parser.isSet(Sim))
        *expanded << QStringLiteral("--sim");
    if (parser.isSet(Repeat))
        *expanded << QStringLiteral("--repeat");
    // jobArguments() has already added --renumber when the job asks for it; the second test keeps
    // it from appearing twice.
    if (parser.isSet(Renumber) && !job->renumber)
        *expanded << QStringLiteral("--renumber");
    if (parser.isSet(RepeatCount))
        *expanded << QStringLiteral("--repeat-count") << parser.value(RepeatCount);
    if (parser.isSet(Operator))
        *expanded << QStringLiteral("--operator") << parser.value(Operator);
    if (parser.isSet(DbWait))
        *expanded << QStringLiteral("--db-wait") << parser.value(DbWait);
    return std::nullopt;
}
