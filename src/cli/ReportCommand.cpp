// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportCommand.h"

#include "cli/CliPrint.h"
#include "cli/JsonOutput.h"
#include "cli/ProductionTexts.h"
#include "cli/Refusal.h"
#include "cli/ReportTexts.h"
#include "cli/ReportViews.h"
#include "production/FieldRules.h"
#include "production/JobFile.h"
#include "production/LogSpool.h"
#include "production/PgConnection.h"

#include <QFileInfo>

namespace {
// Settles what a report should cover, has it made and prints it in one of three forms. runReport
// first has reportRequest fill a ReportRequest from the options and, when one is named, the job;
// makeReport then turns that request into a Report, which the JSON, CSV or text view renders. A
// refusal from either step ends the run through refuseRun before any of the report is printed.
// Notes about left-out lines go to standard error, apart from the report itself.
const QString kCommand = QStringLiteral("report");

// The spool a station of this log keeps (the job's "spool", else
// zazovod.spool beside the job, or in the current folder without one), when
// the log is a database and the spool is there.
QString defaultSpool(const QString &log, const QString &job, const QString &jobSpool)
{
    if (!PgConnection::isUri(log))
        return {};
    const QString spool = jobSpool.isEmpty() ? defaultSpoolPath(job) : jobSpool;
    // Only this default is tested for existence. A spool named in the options never passes through
    // here, so its path reaches makeReport as given.
    return QFileInfo::exists(spool) ? spool : QString();
}

// What the command line asks, with the job's log, fields and shifts.
std::optional<Refusal> reportRequest(const CliOptions &options, ReportRequest *request)
{
    // The options' shifts are copied first and win outright: the job's shifts are added further
    // down only when the options have none, so the two sets never mix.
    request->shifts = options.shifts;
    request->window = options.report.window;
    request->chip = options.report.chip;
    request->spool = options.spool;
    QString jobSpool;
    if (options.job.isEmpty()) {
        // Exactly one of log and job must be given: neither is refused here as a missing argument,
        // both are refused below as a conflict.
        if (options.log.isEmpty())
            return refusalFor(RefusalReason::MissingArgument, reportText(ReportText::UsageNoLog));
        request->log = options.log;
    } else {
        if (!options.log.isEmpty())
            return refusalFor(RefusalReason::OptionConflict, reportText(ReportText::UsageLogAndJob));
        std::vector<ProductionProblem> problems;
        const std::optional<JobFile> job = readJobFile(options.job, &problems);
        if (!job)
            return Refusal{QStringLiteral("job-refused"), productionTexts(problems)};
        if (job->log.isEmpty())
            return refusalFor(RefusalReason::JobRefused, reportText(ReportText::JobHasNoLog).arg(QFileInfo(job->path).fileName()));
        request->log = job->log;
        jobSpool = job->spool;
        std::vector<GivenField> given;
        for (const JobField &field : job->fields)
            given.push_back({field.field, field.state, field.end});
        const ProductionProblem problem = readChipFields(given, request->fields);
        if (!problem.isNone())
            return Refusal{QStringLiteral("job-refused"), productionText(problem)};
        // Each of the job's shifts is parsed even when the options replace them, so a malformed
        // one refuses the run either way.
        for (const QString &text : job->shifts) {
            const std::optional<ShiftHours> hours = parseShiftHours(text);
            if (!hours)
                return Refusal{QStringLiteral("job-refused"), reportText(ReportText::UsageShift).arg(text)};
            if (options.shifts.empty())
                request->shifts.push_back(*hours);
        }
    }
    // This has to wait until request->log is settled, because defaultSpool decides by the kind of
    // log. jobSpool is still empty when no job was named.
    if (request->spool.isEmpty())
        request->spool = defaultSpool(request->log, options.job, jobSpool);
    return std::nullopt;
}

// On standard error: the lines left out.
void noteLeftOut(const Report &report, std::FILE *err)
{
    // One note covers all unreadable lines, with their number and the first of them; the emptiness
    // test also guards front().
    if (!report.read.unreadable.empty())
        printNote(err, reportText(ReportText::UnreadableLines)
                           .arg(report.source)
                           .arg(report.read.unreadable.size())
                           .arg(report.read.unreadable.front()));
    if (report.read.unfinishedEnd)
        printNote(err, reportText(ReportText::UnfinishedLine).arg(report.source));
    for (const ReportProblem &problem : report.notes)
        printNote(err, reportProblemText(problem));
}
} // namespace

int runReport(const CliOptions &options, std::FILE *out, std::FILE *err)
{
    ReportRequest request;
    if (const std::optional<Refusal> refusal = reportRequest(options, &request))
        return refuseRun(out, err, options.json, kCommand, *refusal);
    Report report;
    ReportProblem problem;
    if (!makeReport(request, &report, &problem))
        return refuseRun(out, err, options.json, kCommand,
                         {QStringLiteral("report-unreadable"), reportProblemText(problem)});
    noteLeftOut(report, err);
    // JSON is tested first, so it wins when both json and csv are set.
    if (options.json) {
        QJsonObject output = jsonOutput(kCommand, ExitStatus::Ok);
        output.insert(QStringLiteral("report"), reportJson(report, request));
        printText(out, QString::fromUtf8(jsonText(output, out)));
    } else if (options.report.csv) {
        // A chip in the request selects its history, and the table option then has no effect.
        // Without a chip, an empty table name means "stations".
        printText(out, request.chip.isEmpty()
                           ? reportCsvTable(report, options.report.table.isEmpty() ? QStringLiteral("stations")
                                                                                   : options.report.table)
                           : reportCsvHistory(report));
    } else {
        printText(out, reportTextView(report, request));
    }
    // Left-out lines do not change the status: a report that could be made ends with Ok.
    return ExitStatus::Ok;
}
