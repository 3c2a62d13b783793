// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunPlan.h"

#include "cli/CliPrint.h"
#include "cli/CliTexts.h"
#include "cli/FileTexts.h"
#include "cli/LoadRefusalText.h"
#include "cli/ProductionTexts.h"
#include "cli/SignalCatcher.h"
#include "production/LogSpool.h"

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Where station mode reads its answers: standard input, or the terminal
// when standard input holds the file; -1 when there is none.
int answerDescriptor(const InputFile &input)
{
    // Standard input that carries the file cannot carry answers too. Opening /dev/tty fails with
    // -1 when the process has no controlling terminal, which planRun turns into a refusal.
    if (!input.isStandardInput())
        return STDIN_FILENO;
    return ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
}

// The file that program and verify load, as the options give it.
InputRequest inputRequest(const CliOptions &options)
{
    // Copies options one to one, but for two: checkChecksums is the reverse of the option, and
    // programs tells program apart from the other commands that load a file.
    InputRequest request;
    request.file = options.file;
    request.hexFormat = options.hexFormat;
    request.chip = options.chip;
    request.checkChecksums = !options.ignoreChecksums;
    request.strictHex = options.strictHex;
    request.fileSha256 = options.fileSha256;
    request.programs = options.command->command == CliCommand::Program;
    request.merge = options.merge;
    request.pad = options.pad;
    request.allowEmpty = options.allowEmpty;
    request.allowLarger = options.allowLargerFile;
    return request;
}

// The files the run reads and writes, as the options give them.
RunFilesRequest runFilesRequest(const CliOptions &options)
{
    RunFilesRequest request;
    request.ports = options.ports;
    request.reads = options.command->command == CliCommand::Read;
    // options.file means two things: for read it is the file to write, for other commands the one
    // to load. Only the first belongs in save; without this test an input file would be planned as
    // an output.
    if (request.reads)
        request.save = options.file;
    // Asks whether a format was chosen at all, not which: an explicit choice of raw binary (false)
    // counts as given too.
    request.formatGiven = options.hexFormat.has_value();
    request.backup = options.backup;
    request.verifies = options.command->command == CliCommand::Verify;
    request.simMemory = options.simMemory;
    return request;
}

// The run the options ask for.
RunRequest runRequest(const CliOptions &options)
{
    RunRequest request;
    request.loads = options.loadsFile();
    request.input = inputRequest(options);
    request.ports = options.ports;
    request.simulated = options.sim; // --sim gives every port a simulated box of its own
    request.files = runFilesRequest(options);
    request.fields = options.fields;
    request.fieldsOverwrite = options.fieldsOverwrite;
    request.log = options.log;
    // An empty --spool falls back to a path derived from the job. The second part limits the wait
    // for the database in seconds and lets a signal end it early; signalArrived() reads the
    // handler's own count, so it works while the event loop stands still.
    request.database = {options.spool.isEmpty() ? defaultSpoolPath(options.job) : options.spool,
                        {std::chrono::seconds(options.databaseWait), [] { return SignalCatcher::signalArrived(); }}};
    request.subject = {options.operatorName, options.loadsFile(), options.file, {}, options.job, options.jobSha256,
                       options.product};
    // Turns a plain text into the planner's problem type: an empty text means the state can be
    // written, and becomes a default-made problem, which stands for none.
    request.stateProblem = [](const QString &state) {
        const QString problem = outputProblem(state);
        return problem.isEmpty() ? ProductionProblem() : systemProblem(problem);
    };
    return request;
}

// Puts the planner's problem into a stable key and a sentence. Each kind reads its own member of
// `problem`, so the two must be set together. The switch has no default, which lets the compiler
// warn when a new kind is not handled.
Refusal planRefusal(const RunPlanProblem &problem, const RunRequest &request, const PlannedRun &run)
{
    switch (problem.kind) {
    case RunPlanProblem::Input: return inputPlanRefusal(problem.input, request.input, run.input);
    case RunPlanProblem::SameDevice: return {QStringLiteral("same-device"), problem.message};
    case RunPlanProblem::Files: return {QStringLiteral("file-not-writable"), runFilesProblemText(problem.files)};
    case RunPlanProblem::KeptFile: return keptFileRefusal(problem.clash);
    case RunPlanProblem::Serial: return refusalOf(problem.serial);
    case RunPlanProblem::Log: return {problem.log.reason, productionText(problem.log.problem)};
    }
    return {};
}

// The plan of boxes, with the words of a refusal and the size's warning;
// `err`: where a mended log is said (none: only the checks).
std::optional<RunPlan> plan(const CliOptions &options, std::FILE *err, Refusal *refusal)
{
    RunPlan plan;
    RunRequest request = runRequest(options);
    // Must be set before planRun gets the request, as the notes are printed from inside that call.
    // A mended log, a mended spool and lines sent to the database at the start are each said on
    // their own.
    request.logOpened = [err](const RunLogs &logs) {
        if (logs.file && !logs.file->repair().isNone())
            printNote(err, productionText(logs.file->repair()));
        if (logs.database && !logs.database->spoolRepair().isNone())
            printNote(err, productionText(logs.database->spoolRepair()));
        if (logs.database && logs.database->sentAtStart() > 0)
            printNote(err, productionText({ProductionProblemKind::DatabaseLinesSent,
                                           {QString::number(logs.database->sentAtStart()),
                                            logs.database->spoolPath(), logs.database->shownUri()}}));
    };
    // This is the planner's planRun, picked by its argument types, not the one below. It fills
    // plan.run in place. A missing `err` does double duty: it also tells the planner to make only
    // the checks.
    const std::optional<RunPlanProblem> problem = planRun(request, plan.run, err == nullptr);
    if (problem) {
        *refusal = planRefusal(*problem, request, plan.run);
        return std::nullopt;
    }
    // The verdict comes back in any case; an empty message means the size gives no cause for a
    // warning.
    const ReportRemark sizeWarning = fileSizeVerdict(plan.run.input.input.name(), plan.run.input.size).warning;
    if (!sizeWarning.message.isEmpty())
        plan.fileWarnings.push_back(sizeWarning);
    // The image may be absent, so it is tested before its overlap is read. This warning comes
    // after the one on the size, and both can apply to one file.
    if (plan.run.input.image && plan.run.input.image->overlap)
        plan.fileWarnings.push_back({QStringLiteral("hex-overlap"),
                                     cliText(CliText::HexOverlapLoaded)
                                         .arg(hexOverlapText(*plan.run.input.image->overlap))});
    return plan;
}
} // namespace

std::optional<RunPlan> planRun(const CliOptions &options, std::FILE *err, Refusal *refusal)
{
    // The plan comes first, so a bad file or log is refused before the terminal is looked for.
    // Without --repeat the plan goes back with no prompt, and its user must expect a null pointer
    // there.
    std::optional<RunPlan> planned = plan(options, err, refusal);
    if (!planned || !options.repeat)
        return planned;
    // --repeat: a terminal to ask on.
    const int fd = answerDescriptor(planned->run.input.input);
    if (fd < 0) {
        *refusal = refusalFor(RefusalReason::OptionConflict, QStringLiteral("--repeat asks on the terminal, but standard input holds the file and "
                                               "there is no terminal: give --repeat-count N"));
        return std::nullopt;
    }
    // Made last, when nothing can be refused any more. It reads from the descriptor chosen above
    // and gets `err` for its questions.
    planned->prompt = std::make_unique<ChipPrompt>(fd, err);
    return planned;
}

std::optional<RunPlan> checkRunPlan(const CliOptions &options, Refusal *refusal)
{
    // Passing no stream is what limits plan() to the checks; no prompt is made here even with
    // --repeat.
    return plan(options, nullptr, refusal);
}
