// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ChipRun.h"

#include "cli/BoxTexts.h"
#include "cli/CliPrint.h"
#include "cli/CliTexts.h"
#include "cli/FailureLines.h"
#include "boxes/Gang.h"
#include "boxes/GangStation.h"
#include "cli/JsonOutput.h"
#include "cli/ProductionTexts.h"
#include "cli/ProgressDisplay.h"
#include "cli/ReportShiftCount.h"
#include "cli/Reports.h"
#include "cli/SignalCatcher.h"
#include "boxes/SaveRead.h"
#include "boxes/SimulatedBoxes.h"
#include "production/Station.h"
#include "cli/StationView.h"

#include <algorithm>
#include <chrono>

#include <unistd.h>

namespace {
// How the command line waits for a program to read the named pipe `path`:
// it says so on `err` (unless `quiet`), and a signal ends the wait.
PipeReaderWait pipeReaderWait(const QString &path, std::FILE *err, bool quiet)
{
    PipeReaderWait wait;
    wait.waiting = [path, err, quiet, seconds = wait.timeoutMs / 1000] {
        if (!quiet)
            printNote(err, cliText(CliText::WaitingForReader).arg(path).arg(seconds));
    };
    wait.stop = [] { return SignalCatcher::signalArrived(); };
    return wait;
}

// "COM1 3 ok, 1 failed; COM2 ..." in the command line's language.
QString tallyText(const std::vector<Station::Tally> &tally)
{
    QStringList boxes;
    for (const Station::Tally &t : tally)
        boxes << (t.refused > 0 ? cliText(CliText::BoxTallyRefused).arg(t.port).arg(t.ok).arg(t.failed).arg(t.refused)
                                : cliText(CliText::BoxTally).arg(t.port).arg(t.ok).arg(t.failed));
    return boxes.join(QStringLiteral("; "));
}

// One run of the gang: the simulated boxes, the boxes with their files, what
// standard error shows while they run, and the report.
class ChipRun {
public:
    ChipRun(const CliOptions &options, RunPlan &plan, std::FILE *out, std::FILE *err);
    int run();

private:
    std::optional<Refusal> startBoxes();
    void addBoxes();
    void describeFile();
    void watchBoxes();
    void signalArrived(int signalNumber);
    StationSetup stationSetup();
    void afterChip(std::size_t index, BoxRun &box);
    void roundStarts();
    NextChip askNext();
    void roundDone(const std::vector<BoxReport> &round);
    void showRound(const std::vector<BoxReport> &round, std::FILE *to);
    void noteFailures(const std::vector<BoxReport> &reports);
    void lineOfEachFailure(const std::vector<BoxReport> &reports);
    int report(const std::vector<BoxReport> &reports);
    // reg-read with -q: the values read are the report.
    bool quietRegisterRead() const
    {
        return m_options.quiet && m_options.command->command == CliCommand::RegRead && !m_options.station();
    }

    const CliOptions &m_options;
    RunPlan &m_plan;
    std::FILE *m_out;
    std::FILE *m_err;
    std::FILE *m_reportTo;
    bool m_terminal;
    bool m_showProgress;
    // A station or a program run finishes the chip under way on the first
    // signal (a chip is not left half-written) and stops at once on the
    // second; other runs stop at once on the first.
    bool m_finishesChip;
    int m_signals = 0;
    // A signal from here on stops the boxes; the report still follows.
    SignalCatcher m_catcher;
    SimulatedBoxes m_sims;
    Gang m_gang{cliBoxSentences()};
    GangStation m_boxes{m_gang};
    std::unique_ptr<ProgressDisplay> m_progress;
    std::unique_ptr<Station> m_station;
    // In station mode with a log: the shift line counts the shift from it.
    std::unique_ptr<ReportShiftCount> m_shiftCount;
};

ChipRun::ChipRun(const CliOptions &options, RunPlan &plan, std::FILE *out, std::FILE *err)
    : m_options(options), m_plan(plan), m_out(out), m_err(err),
      // With the chip's bytes on standard output, the report goes to
      // standard error so that the two never mix.
      m_reportTo(plan.run.files.saves.value(0) == QLatin1String("-") ? err : out),
      m_terminal(::isatty(::fileno(err)) == 1), m_showProgress(!options.quiet && (m_terminal || options.progress)),
      m_finishesChip(options.station() || options.command->command == CliCommand::Program),
      m_catcher(m_finishesChip ? 2 : 1)
{
    if (options.station() && !options.log.isEmpty())
        m_shiftCount = std::make_unique<ReportShiftCount>(options.log, plan.run.logContext.host, options.ports,
                                                          options.shifts);
}

int ChipRun::run()
{
    if (const std::optional<Refusal> refusal = startBoxes())
        return refuseRun(m_out, m_err, m_options.json, QString::fromLatin1(m_options.command->name), *refusal);
    watchBoxes();
    m_station = std::make_unique<Station>(m_boxes, stationSetup());
    return report(m_station->run());
}

std::optional<Refusal> ChipRun::startBoxes()
{
    if (m_options.sim) {
        QString error;
        if (!m_sims.start(static_cast<int>(m_options.ports.size()), m_options.simMemory, &error))
            return Refusal{QStringLiteral("sim-unavailable"),
                           cliText(CliText::SimCannotStart).arg(error)};
    }
    m_catcher.onSignal = [this](int signalNumber) { signalArrived(signalNumber); };
    addBoxes();
    describeFile();
    return std::nullopt;
}

void ChipRun::addBoxes()
{
    for (int i = 0; i < m_options.ports.size(); ++i) {
        BoxJob job;
        job.port = m_options.ports[i];
        job.device = m_options.sim ? m_sims.path(i) : QString();
        job.simulated = m_options.sim;
        if (m_plan.run.input.image)
            job.image = m_plan.run.input.image->bytes;
        job.patch = m_plan.run.input.patch;
        job.chip = m_options.chip;
        job.command = QString::fromLatin1(m_options.command->name);
        job.steps = m_options.steps(!m_plan.run.input.patch.empty());
        job.registerValue = m_options.registerValue;
        job.backup = m_plan.run.files.backups[i];
        job.backupWait = pipeReaderWait(job.backup, m_err, m_options.quiet);
        job.keepPortOpen = m_options.station();
        m_gang.add(job);
    }
}

// program and verify: what each box's report says of the file.
void ChipRun::describeFile()
{
    if (!m_plan.run.input.image)
        return;
    for (const std::unique_ptr<BoxRun> &box : m_gang.boxes()) {
        describeInput(box->report(), m_options.file, m_plan.run.input);
        if (!m_plan.sizeWarning.message.isEmpty())
            box->report().warnings.push_back(m_plan.sizeWarning);
    }
}

// On standard error: the settling wait of a real port, each port's device
// with --verbose, and the progress bars.
void ChipRun::watchBoxes()
{
    for (std::size_t i = 0; i < m_gang.boxes().size(); ++i) {
        BoxRun &box = *m_gang.boxes()[i];
        const QString port = box.report().port;
        box.onSettling = [this, port](const QString &device, int milliseconds) {
            if (m_options.verbose)
                printNote(m_err, cliText(CliText::PortOpensDevice).arg(port, device));
            if (milliseconds > 0 && !m_options.quiet)
                printNote(m_err, cliText(CliText::SettleWait).arg(port, device).arg(milliseconds / 1000.0));
        };
        box.onProgress = [this, i](const QString &step, int position, int maximum) {
            if (m_progress)
                m_progress->update(static_cast<int>(i), step, position, maximum);
        };
    }
}

void ChipRun::signalArrived(int signalNumber)
{
    const bool finishChip = m_finishesChip && ++m_signals == 1;
    // Said at once: a chip takes seconds to finish, and a box waiting for a
    // silent reply may take up to the watchdog's 10 s to stop.
    if (!m_options.quiet)
        printNote(m_err, cliText(finishChip ? CliText::FinishChipThenStop
                                            : (m_finishesChip ? CliText::StopAfterExchangeLast
                                                              : CliText::StopAfterExchange)));
    if (finishChip)
        m_gang.stopAfterChips(signalNumber);
    else
        m_gang.interrupt(signalNumber);
    if (m_plan.prompt)
        m_plan.prompt->cancel();
}

StationSetup ChipRun::stationSetup()
{
    StationSetup setup;
    setup.fields = m_plan.run.serials.stationFields(m_options.fields, m_options.serialWarn);
    setup.store = m_plan.run.serials.roundStore;
    setup.log = m_plan.run.logs.sink();
    setup.logContext = m_plan.run.logContext;
    if (m_options.station())
        setup.heartbeat = m_plan.run.logs.stationHeartbeat();
    setup.station = m_options.station();
    setup.chips = m_options.repeatCount;
    if (m_plan.prompt)
        setup.askNext = [this] { return askNext(); };
    setup.refuseNumbered = m_options.command->command == CliCommand::Program && !m_options.renumber;
    setup.boxLeft = [this](const QString &port) { printNote(m_err, cliText(CliText::BoxLeavesStation).arg(port)); };
    setup.boxBack = [this](const QString &port) { printNote(m_err, cliText(CliText::BoxBackInStation).arg(port)); };
    setup.fewerNumbersThanBoxes = [this](std::size_t numbered, std::size_t boxes) {
        printNote(m_err, cliText(CliText::FieldsFewerThanBoxes).arg(numbered).arg(boxes));
    };
    setup.numbersLow = [this](std::uint64_t remaining, const QString &field, const QString &last) {
        printNote(m_err, cliText(CliText::FieldsFewLeft).arg(remaining).arg(field, last));
    };
    setup.problem = [this](const ProductionProblem &problem) { printNote(m_err, productionText(problem)); };
    setup.describe = productionText;
    setup.afterChip = [this](std::size_t index) { afterChip(index, *m_gang.boxes()[index]); };
    setup.roundStarts = [this] { roundStarts(); };
    setup.roundDone = [this](const std::vector<BoxReport> &round) { roundDone(round); };
    return setup;
}

// read: the chip's bytes into the box's file.
void ChipRun::afterChip(std::size_t index, BoxRun &box)
{
    if (m_options.command->command != CliCommand::Read)
        return;
    const QString &path = m_plan.run.files.saves[static_cast<qsizetype>(index)];
    if (m_gang.interruptedBy() != 0) {
        // What was read may be a part of the chip: nothing is saved.
        box.report().messages << cliText(CliText::NotWrittenInterrupted).arg(path);
    } else if (box.report().result == BoxResult::Ok) {
        const QString why =
            saveRead(box, path, m_options.hexFormat, m_out, pipeReaderWait(path, m_err, m_options.quiet));
        if (!why.isEmpty())
            box.report().messages << cliText(CliText::CannotWrite).arg(path, why);
    }
}

// The question before each round: how many boxes to load, and which are
// away (they rejoin once their ports open again).
NextChip ChipRun::askNext()
{
    const std::vector<BoxReport> away = m_station->away();
    const std::size_t ready = m_station->ready();
    const std::size_t boxes = ready + away.size();
    QString question;
    if (ready == 0)
        question = cliText(CliText::NoBoxReady).arg(awayList(away));
    else if (!away.empty())
        question = cliText(CliText::NextChipsSomeAway).arg(ready).arg(boxes).arg(awayList(away));
    else if (boxes > 1)
        question = cliText(CliText::NextChipsPrompt).arg(boxes);
    else
        question = cliText(CliText::NextChipPrompt);
    return m_plan.prompt->ask(question);
}

void ChipRun::roundStarts()
{
    if (m_shiftCount && m_station) {
        QString problem;
        if (const std::optional<ShiftCount> sofar = m_shiftCount->newShift(QDateTime::currentDateTime(), &problem))
            m_station->startShift(*sofar);
        if (!problem.isEmpty())
            printNote(m_err, problem);
    }
    if (m_showProgress)
        m_progress = std::make_unique<ProgressDisplay>(
            m_options.ports, QString::fromLatin1(m_options.command->name), m_terminal, m_err,
            m_terminal ? ProgressDisplay::terminalWidth(::fileno(m_err)) : 80);
}

// The progress bars end; in station mode the round's report: its failures
// with -q, else the operator's view of the round.
void ChipRun::roundDone(const std::vector<BoxReport> &round)
{
    // The round's lines for the operator: to standard error with --json.
    std::FILE *view = m_options.json ? m_err : m_reportTo;
    if (m_progress) {
        // On one screen with the round's lines, which take their place.
        if (m_options.station() && !m_options.quiet && ::isatty(::fileno(view)) == 1) {
            m_progress->clear();
        } else {
            std::vector<bool> succeeded;
            for (const std::unique_ptr<BoxRun> &box : m_gang.boxes())
                succeeded.push_back(box->report().result == BoxResult::Ok);
            m_progress->finish(succeeded);
        }
        m_progress.reset();
    }
    if (!m_options.station())
        return;
    if (m_options.quiet) {
        if (!m_options.json)
            printText(m_reportTo, textReport(round, true, m_options.textDifferences()));
        lineOfEachFailure(round);
        return;
    }
    showRound(round, view);
}

// A short line per box, the round and the shift; the whole failure lines
// with --verbose; the bell when a chip failed.
void ChipRun::showRound(const std::vector<BoxReport> &round, std::FILE *to)
{
    StationRound shown{round, m_station->rounds(), {}, {}};
    if (shown.round > 0) { // round 0: the boxes whose ports did not open, alone
        shown.notRun = m_station->notRun();
        shown.away = m_station->away();
    }
    printText(to, stationRoundView(shown, m_station->shift(), showsColour(to)));
    if (m_options.verbose)
        lineOfEachFailure(round);
    // A refused chip is no failure: it rings no bell.
    const bool failed = std::any_of(round.begin(), round.end(), [](const BoxReport &report) {
        return report.result != BoxResult::Ok && report.result != BoxResult::Refused;
    });
    if (failed && !m_options.quietBell && m_terminal)
        printText(m_err, QStringLiteral("\a"));
}

// --verbose: why each box that failed failed, and what it answered.
void ChipRun::noteFailures(const std::vector<BoxReport> &reports)
{
    for (const BoxReport &report : reports) {
        if (report.result == BoxResult::Ok)
            continue;
        const QString answer = report.code ? cliText(CliText::BoxAnswered).arg(*report.code) : QString();
        printNote(m_err, QStringLiteral("%1: %2%3").arg(report.port, report.reason, answer));
    }
}

// Each box that failed or warned, on standard error too, unless the report
// itself is there already (read -).
void ChipRun::lineOfEachFailure(const std::vector<BoxReport> &reports)
{
    if (m_reportTo == m_err)
        return;
    for (const QString &line : failureLines(reports, !m_options.quiet))
        printNote(m_err, line);
}

// The report after the last chip, and the exit status.
int ChipRun::report(const std::vector<BoxReport> &reports)
{
    m_catcher.deliverPending();
    QString message;
    if (m_options.sim && !m_sims.save(&message))
        printNote(m_err, cliText(CliText::SimCannotKeep).arg(message));
    if (m_options.verbose)
        noteFailures(reports);
    if (m_options.station() && !m_options.quiet)
        printNote(m_err, cliText(m_station->rounds() == 1 ? CliText::StationSummaryOneChip : CliText::StationSummary)
                             .arg(m_station->rounds())
                             .arg(tallyText(m_station->tally())));
    int status = m_station->exitStatus();
    // The lines a database that was away has not got yet: it answers
    // before the run ends, or they wait in the spool for the next start.
    const DatabaseLog *database = m_plan.run.logs.database.get();
    if (database && database->waiting() > 0 && !database->stoppedAway()) {
        const auto patience = std::chrono::duration_cast<std::chrono::seconds>(database->patience());
        printNote(m_err, productionText({ProductionProblemKind::DatabaseWaitedFor,
                                         {QString::number(database->waiting()), database->shownUri(),
                                          QString::number(patience.count())}}));
    }
    ProductionProblem unsent;
    if (!m_plan.run.logs.finish(&unsent)) {
        if (!unsent.isNone())
            printNote(m_err, productionText(unsent));
        status = std::max(status, int(ExitStatus::Usage));
    }
    if (m_options.json)
        printText(m_reportTo, QString::fromUtf8(jsonText(
                                  jsonReport(reports, QString::fromLatin1(m_options.command->name), status,
                                             m_options.maxMismatches.value_or(0)),
                                  m_reportTo)));
    else if (quietRegisterRead())
        printText(m_reportTo, status == ExitStatus::Ok ? registerValues(reports)
                                                       : textReport(reports, true) + registerValues(reports));
    else if (!m_options.station())
        printText(m_reportTo, textReport(reports, m_options.quiet, m_options.textDifferences()));
    if (!m_options.station())
        lineOfEachFailure(reports);
    return status;
}
} // namespace

int runChips(const CliOptions &options, RunPlan &plan, std::FILE *out, std::FILE *err)
{
    return ChipRun(options, plan, out, err).run();
}
