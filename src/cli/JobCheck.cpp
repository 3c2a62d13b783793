// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JobCheck.h"

#include "chips/ChipNames.h"
#include "programmer/BoxReport.h"
#include "production/ChipFields.h"
#include "cli/CliPrint.h"
#include "cli/CliTexts.h"
#include "cli/JobKeys.h"
#include "cli/JobOptions.h"
#include "cli/ProductionTexts.h"
#include "production/JobFile.h"
#include "production/PgConnection.h"
#include "cli/JsonOutput.h"
#include "cli/ParseCliOptions.h"
#include "cli/Refusal.h"
#include "cli/RunPlan.h"

#include <QFileInfo>

namespace {
QString jobHex(int value)
{
    return QString::number(value, 16).toUpper();
}

// The warnings of a numbered field whose counter would start again where
// others numbered, or goes on with numbers others take too.
QStringList counterWarnings(const ChipField &chip, const std::optional<CounterSurvey> &survey, const JobFile &file)
{
    QStringList lines;
    if (!survey)
        return lines;
    const QString others = survey->others.join(QStringLiteral(", "));
    if (!survey->started && !survey->others.isEmpty())
        lines << cliText(CliText::JobCheckRestarts).arg(chip.field.name, chip.field.text(chip.field.start), others);
    else if (!survey->others.isEmpty())
        lines << cliText(CliText::JobCheckShares).arg(chip.field.name, others);
    if (survey->started && !file.productGiven && PgConnection::isUri(chip.state)
        && chip.field.format != SerialFormat::Mac)
        lines << cliText(CliText::JobCheckProductFromName).arg(chip.field.name, file.product);
    return lines;
}

// What the job does with each field.
QStringList fieldLines(const CliOptions &job, const RunPlan &plan, const JobFile &file)
{
    QStringList lines;
    for (std::size_t i = 0; i < job.fields.size(); ++i) {
        const ChipField &chip = job.fields[i];
        const SerialField &field = chip.field;
        if (field.isChecksum()) {
            lines << cliText(CliText::JobCheckChecksum)
                         .arg(field.name, field.formatName(), jobHex(field.address), jobHex(field.from), jobHex(field.to));
            continue;
        }
        const std::vector<StationField> one{{field, plan.run.serials.allocators[i].get(), chip.last, 0}};
        const FieldsLeft left = fieldsLeft(one);
        SerialRefusal refusal;
        const std::optional<std::uint64_t> next = plan.run.serials.allocators[i]->peek(1, &refusal);
        lines << cliText(CliText::JobCheckNumbers)
                     .arg(field.name, field.formatName(), jobHex(field.address), field.text(next.value_or(0)))
                     .arg(left.chips)
                     .arg(field.text(chip.last));
        lines << counterWarnings(chip, plan.run.serials.survey(i), file);
    }
    return lines;
}
} // namespace

int runJobCheck(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    const QString command = QStringLiteral("job-check");
    std::vector<ProductionProblem> problems;
    const std::optional<JobFile> job = readJobFile(options.file, &problems);
    if (!job)
        return refuseRun(out, err, options.json, command, {QStringLiteral("job-refused"), productionTexts(problems)});
    if (const std::optional<Refusal> locked = lockRefusal(*job, jobKeyPath(options.jobKey)))
        return refuseRun(out, err, options.json, command, *locked);
    QCommandLineParser parser;
    QString error;
    QString reason;
    std::optional<CliOptions> jobOptions =
        parseCliOptions(parser, QStringList{QStringLiteral("zazovod-cli")} + jobArguments(*job), &error, &reason);
    if (!jobOptions)
        return refuseRun(out, err, options.json, command, {reason, error});
    jobOptions->fileSha256 = job->fileSha256;
    jobOptions->product = job->product;
    Refusal refusal;
    const std::optional<RunPlan> plan = checkRunPlan(*jobOptions, &refusal);
    if (!plan)
        return refuseRun(out, err, options.json, command, refusal);
    if (options.json) {
        printText(out, QString::fromUtf8(jsonText(jsonOutput(command, ExitStatus::Ok), out)));
        return ExitStatus::Ok;
    }
    QStringList lines{cliText(CliText::JobCheckReady)
                          .arg(QFileInfo(job->path).fileName(), QString::fromLatin1(jobOptions->command->name),
                               jobOptions->file, chipName(*jobOptions->chip))
                          .arg(jobOptions->fields.size())};
    lines << fieldLines(*jobOptions, *plan, *job);
    if (!jobOptions->log.isEmpty())
        lines << cliText(CliText::JobCheckLog).arg(jobOptions->log);
    if (job->operatorRequired)
        lines << cliText(CliText::JobCheckOperator);
    if (const QString keyId = jobLockKeyId(job->members); !keyId.isEmpty())
        lines << cliText(CliText::JobCheckLocked).arg(keyId);
    printText(out, lines.join(u'\n') + u'\n');
    return ExitStatus::Ok;
}
