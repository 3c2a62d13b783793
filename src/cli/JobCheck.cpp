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
#include "production/JobLock.h"
#include "production/NullableText.h"
#include "production/RunLog.h"
#include "production/PgConnection.h"
#include "cli/JsonOutput.h"
#include "cli/ParseCliOptions.h"
#include "cli/Refusal.h"
#include "cli/RunPlan.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {
// Upper-case hex digits without prefix or padding: 10 gives "A" and 256 gives "100".
QString jobHex(int value)
{
    return QString::number(value, 16).toUpper();
}

// A number as the field writes it and its value in decimal digits (exact
// past 2^53).
QJsonObject numberJson(const SerialField &field, std::uint64_t value)
{
    return QJsonObject{{QStringLiteral("text"), field.text(value)}, {QStringLiteral("value"), QString::number(value)}};
}

// The warnings of a numbered field whose counter would start again where
// others numbered, or goes on with numbers others take too.
std::vector<ReportRemark> counterWarnings(const ChipField &chip, const std::optional<CounterSurvey> &survey,
                                          const JobFile &file)
{
    std::vector<ReportRemark> warnings;
    // Without a survey there are no warnings at all, not even the one about the product's name
    // below.
    if (!survey)
        return warnings;
    const QString others = survey->others.join(QStringLiteral(", "));
    // A counter that has not started while others have gets the restart warning with its start
    // number; one that has started beside others gets the shared one. The two exclude each other.
    if (!survey->started && !survey->others.isEmpty())
        warnings.push_back({QStringLiteral("numbers-restart"),
                            cliText(CliText::JobCheckRestarts).arg(chip.field.name, chip.field.text(chip.field.start), others)});
    else if (!survey->others.isEmpty())
        warnings.push_back({QStringLiteral("numbers-shared"), cliText(CliText::JobCheckShares).arg(chip.field.name, others)});
    // Independent of the pair above, so a field can have this warning and the shared one together.
    // It needs all four: a started counter, a job that names no product, a state that is a
    // database URI, and a format other than Mac.
    if (survey->started && !file.productGiven && PgConnection::isUri(chip.state)
        && chip.field.format != SerialFormat::Mac)
        warnings.push_back({QStringLiteral("product-from-name"),
                            cliText(CliText::JobCheckProductFromName).arg(chip.field.name, file.product)});
    return warnings;
}

// What the job does with one field: a checksum's range, or a numbered
// field's next number, how many chips its numbers last for and its last.
struct FieldCheck {
    // Points into the fields of the options given to checkFields(). Those options must outlive the
    // check, and their field list must not change meanwhile.
    const SerialField *field = nullptr;
    // Empty for a checksum, and for a numbered field whose allocator has no number to show.
    std::optional<std::uint64_t> next;
    // Stays 0 for a checksum, which uses up no numbers; fieldJson() writes null in that case and
    // not this 0.
    std::uint64_t chipsLeft = 0;
    std::uint64_t last = 0;
    std::vector<ReportRemark> warnings;
};

std::vector<FieldCheck> checkFields(const CliOptions &job, const RunPlan &plan, const JobFile &file)
{
    std::vector<FieldCheck> checks;
    // The index ties three things together: the field, its allocator and its survey in the plan.
    // The plan must therefore come from these same options, with the fields in the same order. A
    // checksum's allocator is not touched.
    for (std::size_t i = 0; i < job.fields.size(); ++i) {
        const ChipField &chip = job.fields[i];
        FieldCheck check{&chip.field, std::nullopt, 0, chip.last, {}};
        if (!chip.field.isChecksum()) {
            // A list of just this field, so that the count is its own and not one taken over all
            // fields of the job.
            const std::vector<StationField> one{{chip.field, plan.run.serials.allocators[i].get(), chip.last, 0}};
            check.chipsLeft = fieldsLeft(one).chips;
            SerialRefusal refusal;
            // The refusal is taken only because peek() wants a place for it. When there is no
            // number, `next` stays empty, which the JSON shows as null and the text as 0 in the
            // field's format.
            check.next = plan.run.serials.allocators[i]->peek(1, &refusal);
            check.warnings = counterWarnings(chip, plan.run.serials.survey(i), file);
        }
        checks.push_back(std::move(check));
    }
    return checks;
}

QStringList fieldLines(const std::vector<FieldCheck> &checks)
{
    QStringList lines;
    for (const FieldCheck &check : checks) {
        const SerialField &field = *check.field;
        if (field.isChecksum()) {
            lines << cliText(CliText::JobCheckChecksum)
                         .arg(field.name, field.formatName(), jobHex(field.address), jobHex(field.from), jobHex(field.to));
            continue;
        }
        // The first arg() fills the four lowest place markers in one go, then the chips left take
        // the next one and the last number the one after. The text must number its places in that
        // order.
        lines << cliText(CliText::JobCheckNumbers)
                     .arg(field.name, field.formatName(), jobHex(field.address), field.text(check.next.value_or(0)))
                     .arg(check.chipsLeft)
                     .arg(field.text(check.last));
        for (const ReportRemark &warning : check.warnings)
            lines << warning.message;
    }
    return lines;
}

QJsonObject fieldJson(const FieldCheck &check)
{
    const SerialField &field = *check.field;
    QJsonArray warnings;
    // trimmed() takes off the white space around a message, which fieldLines() prints as it is.
    for (const ReportRemark &warning : check.warnings)
        warnings.append(QJsonObject{{QStringLiteral("key"), warning.key},
                                    {QStringLiteral("message"), warning.message.trimmed()}});
    const bool numbered = !field.isChecksum();
    // Both kinds of field get the same members. A checksum has null in next, last and chips_left
    // and a range in over; a numbered field has null in over, and in next when no number could be
    // had.
    return QJsonObject{
        {QStringLiteral("name"), field.name},
        {QStringLiteral("format"), field.formatName()},
        {QStringLiteral("address"), field.address},
        {QStringLiteral("next"), numbered && check.next ? QJsonValue(numberJson(field, *check.next)) : QJsonValue()},
        {QStringLiteral("last"), numbered ? QJsonValue(numberJson(field, check.last)) : QJsonValue()},
        {QStringLiteral("chips_left"), numbered ? QJsonValue(serialValueJson(check.chipsLeft)) : QJsonValue()},
        {QStringLiteral("over"), numbered ? QJsonValue()
                                          : QJsonValue(QJsonObject{{QStringLiteral("from"), field.from},
                                                                   {QStringLiteral("to"), field.to}})},
        {QStringLiteral("warnings"), warnings},
    };
}

// job-check --json: what the text says, as values.
QJsonObject jobJson(const JobFile &job, const CliOptions &options, const std::vector<FieldCheck> &checks)
{
    QJsonArray fields;
    for (const FieldCheck &check : checks)
        fields.append(fieldJson(check));
    // `options` are those parsed from the job's own command line, not those of job-check. Their
    // command and chip are dereferenced, so both must be set. Path, hash, product, operator rule
    // and lock come from the job file.
    return QJsonObject{
        {QStringLiteral("path"), job.path},
        {QStringLiteral("command"), QString::fromLatin1(options.command->name)},
        {QStringLiteral("chip"), chipName(*options.chip)},
        {QStringLiteral("file"), options.file},
        {QStringLiteral("file_sha256"), job.fileSha256.toLower()},
        {QStringLiteral("product"), job.product},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("log"), textOrNull(options.log)},
        {QStringLiteral("operator_required"), job.operatorRequired},
        {QStringLiteral("locked_by"), textOrNull(jobLockKeyId(job.members))},
    };
}
} // namespace

int runJobCheck(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    const QString command = QStringLiteral("job-check");
    // The stages run in a fixed order: read the job, check its lock, parse the command line it
    // stands for, plan the run. The first one that fails ends the command with its refusal, so
    // each later stage can rely on the results before it.
    std::vector<ProductionProblem> problems;
    const std::optional<JobFile> job = readJobFile(options.file, &problems);
    if (!job)
        return refuseRun(out, err, options.json, command, {QStringLiteral("job-refused"), productionTexts(problems)});
    // Checked before the job's values are parsed or planned with, so a job whose lock does not
    // hold gets no further than this.
    if (const std::optional<Refusal> locked = lockRefusal(*job, jobKeyPath(options.jobKey)))
        return refuseRun(out, err, options.json, command, *locked);
    QCommandLineParser parser;
    QString error;
    QString reason;
    // The job is turned into arguments and parsed like a typed command line, so it meets the same
    // rules as one. The first element stands where the program's name would.
    std::optional<CliOptions> jobOptions =
        parseCliOptions(parser, QStringList{QStringLiteral("zazovod-cli")} + jobArguments(*job), &error, &reason);
    if (!jobOptions)
        return refuseRun(out, err, options.json, command, {reason, error});
    // jobArguments() has no option for the hash or the product, so the parsed options lack both.
    // They are copied over here, before checkRunPlan() is given the options.
    jobOptions->fileSha256 = job->fileSha256;
    jobOptions->product = job->product;
    Refusal refusal;
    const std::optional<RunPlan> plan = checkRunPlan(*jobOptions, &refusal);
    if (!plan)
        return refuseRun(out, err, options.json, command, refusal);
    // The checks keep pointers into jobOptions->fields, so jobOptions must stay alive and
    // unchanged until the output is printed.
    const std::vector<FieldCheck> checks = checkFields(*jobOptions, *plan, *job);
    if (options.json) {
        QJsonObject output = jsonOutput(command, ExitStatus::Ok);
        output.insert(QStringLiteral("job"), jobJson(*job, *jobOptions, checks));
        printText(out, QString::fromUtf8(jsonText(output, out)));
        return ExitStatus::Ok;
    }
    // The four texts are filled in together and the number of fields last, so that count belongs
    // to the highest place marker of the text.
    QStringList lines{cliText(CliText::JobCheckReady)
                          .arg(QFileInfo(job->path).fileName(), QString::fromLatin1(jobOptions->command->name),
                               jobOptions->file, chipName(*jobOptions->chip))
                          .arg(jobOptions->fields.size())};
    lines << fieldLines(checks);
    if (!jobOptions->log.isEmpty())
        lines << cliText(CliText::JobCheckLog).arg(jobOptions->log);
    if (job->operatorRequired)
        lines << cliText(CliText::JobCheckOperator);
    // An empty key id means there is no lock to tell of, and the line is left out; the JSON form
    // has null there.
    if (const QString keyId = jobLockKeyId(job->members); !keyId.isEmpty())
        lines << cliText(CliText::JobCheckLocked).arg(keyId);
    printText(out, lines.join(u'\n') + u'\n');
    return ExitStatus::Ok;
}
