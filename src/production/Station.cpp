// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/Station.h"

#include "production/NumberHeld.h"

#include <algorithm>

Station::Station(StationBoxes &boxes, StationSetup setup) : m_boxes(boxes), m_setup(std::move(setup))
{
    for (std::size_t i = 0; i < m_boxes.count(); ++i)
        m_tally.push_back({m_boxes.report(i).port, 0, 0, 0});
    m_warned.assign(m_setup.fields.size(), false);
    m_away.resize(m_boxes.count());
    if (!m_setup.station)
        m_setup.heartbeat = nullptr;
    const RunLogContext &context = m_setup.logContext;
    m_beat.host = context.host;
    for (std::size_t i = 0; i < m_boxes.count(); ++i)
        m_beat.ports << m_boxes.report(i).port;
    m_beat.operatorName = context.operatorName;
    m_beat.job = context.jobPath.isEmpty() ? context.job : context.jobPath;
    m_beat.jobSha256 = context.jobSha256;
    m_beat.startedAt = QDateTime::fromString(context.started, Qt::ISODateWithMs);
}

void Station::beat(bool roundRunning)
{
    if (!m_setup.heartbeat)
        return;
    m_beat.boxesLoaded = static_cast<int>(m_open.size());
    m_beat.boxesAway = static_cast<int>(std::count_if(m_away.begin(), m_away.end(),
                                                      [](const std::optional<BoxReport> &away) { return bool(away); }));
    m_beat.round = roundRunning ? m_rounds + 1 : m_rounds;
    m_beat.roundRunning = roundRunning;
    m_beat.shift = m_shift;
    m_setup.heartbeat->beat(m_beat);
}

void Station::noteNumbersLeft(const FieldsLeft &left, std::uint64_t taken)
{
    m_beat.numbers.clear();
    for (std::size_t i = 0; i < m_setup.fields.size() && i < left.perField.size(); ++i) {
        const StationField &field = m_setup.fields[i];
        if (field.allocator)
            m_beat.numbers.push_back({field.field.name, field.field.formatName(),
                                      left.perField[i] >= taken ? left.perField[i] - taken : 0});
    }
}

std::vector<BoxReport> Station::run()
{
    const bool asks = m_setup.station && m_setup.chips == 0 && m_setup.askNext;
    if (m_setup.roundStarts && !asks)
        m_setup.roundStarts();
    m_open = m_boxes.open();
    // The boxes whose ports did not open touched no chip: their reports
    // come first.
    std::vector<BoxReport> round;
    for (std::size_t i = 0; i < m_boxes.count(); ++i) {
        if (std::find(m_open.begin(), m_open.end(), i) != m_open.end())
            continue;
        record(i, round);
        if (m_setup.station)
            m_away[i] = m_boxes.report(i);
    }
    if (!round.empty() && m_setup.roundDone && (m_setup.station || m_open.empty()))
        m_setup.roundDone(round);
    beat(false);

    // Without a box to wait for, a station ends; one that asks waits for a
    // box that went away to come back.
    while ((!m_open.empty() || (asks && m_rounds > 0)) && m_boxes.interruptedBy() == 0 && !m_ended) {
        if (m_rounds > 0) {
            const bool countDone = m_setup.chips > 0 && m_rounds >= m_setup.chips;
            if (!m_setup.station || m_worst == ExitStatus::Usage || countDone || !numbersForAnotherChip())
                break;
            rejoin();
            if (m_open.empty() && !asks)
                break;
        }
        beat(false); // the boxes as they are now, while the operator is asked
        if (asks && !anotherChip())
            break;
        if (m_open.empty())
            continue; // asked with every box away: the next question tries them again
        if (m_setup.roundStarts && (asks || m_rounds > 0))
            m_setup.roundStarts();
        beat(true);
        m_roundStarted = std::chrono::steady_clock::now();
        runRound();
        beat(false);
    }
    m_boxes.closeAll();
    if (m_setup.heartbeat) {
        beat(false);
        m_setup.heartbeat->finish(m_beat);
    }
    if (m_setup.station)
        return m_reports;
    // One report per box, in the order of the ports, for a single chip.
    std::vector<BoxReport> reports;
    for (std::size_t i = 0; i < m_boxes.count(); ++i)
        reports.push_back(m_boxes.report(i));
    return reports;
}

// A round: the open boxes read their fields' bytes, those left get their
// numbers and run their chips, and every chip is recorded.
void Station::runRound()
{
    std::vector<std::size_t> chips = m_open;
    const std::vector<std::size_t> looked = refuseNumbered(chips); // refused, or not read: done already
    std::vector<std::size_t> waiting;                              // the boxes this round has no numbers for
    if (m_boxes.interruptedBy() != 0)
        chips.clear(); // a signal came while the fields were read: no number is taken, no chip started
    if (chips.empty() && looked.empty())
        return;
    const bool numbered = chips.empty() || giveNumbers(chips, waiting);
    if (!numbered) {
        // No number came (the problem has been told): the station ends
        // before these chips; each box's report says why in a single run.
        m_ended = true;
        chips.clear();
        if (!m_setup.station || looked.empty())
            return;
    }
    if (!waiting.empty()) {
        // The boxes past the numbers left run nothing; the station ends.
        m_ended = true;
        m_worst = std::max(m_worst, int(ExitStatus::Usage));
    }
    ++m_rounds;
    m_boxes.runChips(chips);
    m_beat.lastRoundSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_roundStarted).count();
    const auto in = [](const std::vector<std::size_t> &list, std::size_t box) {
        return std::find(list.begin(), list.end(), box) != list.end();
    };
    std::vector<BoxReport> round;
    std::vector<std::size_t> stillOpen;
    m_notRun.clear();
    for (std::size_t i = 0; i < m_boxes.count(); ++i) {
        if (!in(m_open, i))
            continue;
        if (in(waiting, i)) {
            // Not a chip: neither counted nor logged.
            m_notRun << m_boxes.report(i).port;
            if (!m_setup.station)
                m_boxes.report(i) = notRunReport(m_boxes.report(i), describe({ProductionProblemKind::BoxNotRun}));
        } else if (in(chips, i) || in(looked, i)) {
            if (in(chips, i) && m_setup.afterChip)
                m_setup.afterChip(i);
            if (m_setup.station)
                m_boxes.report(i).round = m_rounds;
            record(i, round);
        }
        if (m_boxes.isOpen(i)) {
            stillOpen.push_back(i);
        } else if (m_setup.station) {
            m_away[i] = m_boxes.report(i);
            if (m_setup.boxLeft)
                m_setup.boxLeft(m_boxes.report(i).port);
        }
    }
    m_open = stillOpen;
    if (m_setup.station && !waiting.empty() && numbered)
        tell({ProductionProblemKind::NumbersUsedUp});
    if (!m_setup.roundDone)
        return;
    if (m_setup.station) {
        m_setup.roundDone(round);
    } else {
        std::vector<BoxReport> reports;
        for (std::size_t i = 0; i < m_boxes.count(); ++i)
            reports.push_back(m_boxes.report(i));
        m_setup.roundDone(reports);
    }
}

// Before a round: the boxes that are away are opened again; those whose
// ports open rejoin, the others stay away with what made them leave.
void Station::rejoin()
{
    std::vector<std::size_t> away;
    for (std::size_t i = 0; i < m_boxes.count(); ++i) {
        if (m_away[i])
            away.push_back(i);
    }
    if (away.empty())
        return;
    const std::vector<std::size_t> back = m_boxes.reopen(away);
    for (std::size_t i : away) {
        if (std::find(back.begin(), back.end(), i) == back.end()) {
            m_boxes.report(i) = *m_away[i];
            continue;
        }
        m_away[i].reset();
        if (m_setup.boxBack)
            m_setup.boxBack(m_boxes.report(i).port);
    }
    m_open.insert(m_open.end(), back.begin(), back.end());
    std::sort(m_open.begin(), m_open.end());
}

// With refuseNumbered, each of `boxes` reads the bytes of the numbered
// fields; a chip that holds a number of one is refused, and a box that
// could not read fails its chip. Both leave `boxes`.
std::vector<std::size_t> Station::refuseNumbered(std::vector<std::size_t> &boxes)
{
    const std::vector<std::int32_t> blocks = blocksOfNumberedFields(m_setup.fields);
    if (!m_setup.refuseNumbered || blocks.empty() || boxes.empty())
        return {};
    const std::vector<bool> read = m_boxes.peek(boxes, blocks);
    std::vector<std::size_t> left;
    std::vector<std::size_t> done;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const std::size_t box = boxes[k];
        if (!read[k]) {
            done.push_back(box);
            continue;
        }
        const std::vector<std::uint8_t> &bytes = m_boxes.chipBytes(box);
        const std::optional<HeldNumber> held =
            firstNumberHeld(m_setup.fields,
                            QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
        if (!held) {
            left.push_back(box);
            continue;
        }
        const SerialField &field = m_setup.fields[held->field].field;
        BoxReport &report = m_boxes.report(box);
        report.result = BoxResult::Refused;
        report.status = ExitStatus::Mismatch;
        report.reason = QStringLiteral("already-numbered");
        report.numberHeld =
            ChipFieldValue{field.name, field.formatName(), field.address, field.text(held->value), held->value};
        report.messages << describe(
            {ProductionProblemKind::ChipAlreadyNumbered, {field.name, field.text(held->value)}});
        report.ended = std::chrono::steady_clock::now();
        report.seconds = std::chrono::duration<double>(report.ended - report.started).count();
        if (m_setup.chipRefused)
            m_setup.chipRefused(report);
        done.push_back(box);
    }
    boxes = left;
    return done;
}

std::vector<BoxReport> Station::away() const
{
    std::vector<BoxReport> reports;
    for (const std::optional<BoxReport> &report : m_away) {
        if (report)
            reports.push_back(*report);
    }
    return reports;
}

void Station::tell(const ProductionProblem &problem) const
{
    if (m_setup.problem)
        m_setup.problem(problem);
}

QString Station::describe(const ProductionProblem &problem) const
{
    return m_setup.describe ? m_setup.describe(problem) : QString();
}

bool Station::giveNumbers(std::vector<std::size_t> &boxes, std::vector<std::size_t> &waiting)
{
    if (m_setup.fields.empty())
        return true;
    const FieldsLeft left = fieldsLeft(m_setup.fields);
    // As many boxes as there are numbers for run; the others wait.
    const std::size_t numbered = static_cast<std::size_t>(std::min<std::uint64_t>(left.chips, boxes.size()));
    SerialRefusal refusal = left.refusal.value_or(SerialRefusal{});
    if (refusal.problem.isNone())
        refusal.problem = {ProductionProblemKind::NumbersUsedUp};
    std::optional<std::vector<SerialRange>> ranges;
    if (numbered > 0)
        ranges = takeFields(m_setup.fields, static_cast<int>(numbered), &refusal, m_setup.store);
    if (!ranges) {
        tell(refusal.problem);
        m_worst = std::max(m_worst, int(ExitStatus::Usage));
        if (!m_setup.station) {
            // No chip was touched; each box's report says why.
            for (std::size_t box : boxes) {
                BoxReport &report = m_boxes.report(box);
                report.reason = refusal.reason;
                report.messages << describe(refusal.problem);
                report.status = ExitStatus::Usage;
            }
        }
        return false;
    }
    waiting.assign(boxes.begin() + static_cast<std::ptrdiff_t>(numbered), boxes.end());
    boxes.resize(numbered);
    if (!waiting.empty() && m_setup.fewerNumbersThanBoxes)
        m_setup.fewerNumbersThanBoxes(numbered, numbered + waiting.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        m_boxes.setNextSerial(boxes[i],
                              placeFields(m_setup.fields, *ranges, static_cast<int>(i), m_boxes.image(boxes[i])));
    if (m_setup.station && waiting.empty())
        warnOfFewNumbers(left, numbered);
    noteNumbersLeft(left, numbered);
    return true;
}

// In station mode, once per field and run: fewer numbers are left than a
// shift takes.
void Station::warnOfFewNumbers(const FieldsLeft &left, std::uint64_t taken)
{
    for (std::size_t i = 0; i < m_setup.fields.size(); ++i) {
        const StationField &field = m_setup.fields[i];
        if (!field.allocator || m_warned[i] || !m_setup.numbersLow)
            continue;
        const std::uint64_t remaining = left.perField[i] - taken;
        if (remaining >= field.warnBelow)
            continue;
        m_warned[i] = true;
        m_setup.numbersLow(remaining, field.field.name, field.field.text(field.last));
    }
}

// In station mode, before the next chip is asked for: a number is left for
// it; otherwise the station says so and ends.
bool Station::numbersForAnotherChip()
{
    if (m_setup.fields.empty() || m_boxes.interruptedBy() != 0)
        return true;
    const FieldsLeft left = fieldsLeft(m_setup.fields);
    if (left.chips > 0)
        return true;
    if (left.refusal && !left.refusal->problem.isNone())
        tell(left.refusal->problem);
    if (!left.refusal || left.refusal->reason == QLatin1String("serial-used-up"))
        tell({ProductionProblemKind::NumbersUsedUp});
    m_worst = std::max(m_worst, int(ExitStatus::Usage));
    return false;
}

void Station::record(std::size_t box, std::vector<BoxReport> &round)
{
    BoxReport &report = m_boxes.report(box);
    if (m_setup.log) {
        ProductionProblem error;
        if (!m_setup.log->append(runLogLine(report, m_setup.logContext), &error)) {
            // Nothing more is done that the log would not hold.
            tell(error);
            report.messages << describe(error);
            report.status = std::max(report.status, int(ExitStatus::Usage));
            // A chip whose line is kept nowhere is not shown done: nothing
            // would say which chip carries its numbers.
            if (!m_setup.log->keptAnyway() && report.result == BoxResult::Ok) {
                report.result = BoxResult::Error;
                report.reason = QStringLiteral("log-not-kept");
            }
        }
    }
    Tally &tally = m_tally[box];
    // A refused chip is neither a pass nor a failure.
    if (report.result == BoxResult::Refused)
        ++tally.refused;
    else if (report.result == BoxResult::Ok)
        ++tally.ok;
    else
        ++tally.failed;
    if (m_rounds > 0) {
        const ChipOutcome outcome = chipOutcome(resultName(report.result), report.reason);
        m_shift.add(outcome);
        if (outcome == ChipOutcome::Fail || outcome == ChipOutcome::NotRun) {
            m_beat.lastFailureReason = report.reason;
            m_beat.lastFailurePort = report.port;
            m_beat.lastFailureAt = QDateTime::currentDateTimeUtc();
        }
    }
    m_worst = std::max(m_worst, report.status);
    round.push_back(report);
    m_reports.push_back(report);
}

bool Station::anotherChip()
{
    if (m_boxes.interruptedBy() != 0)
        return false;
    if (m_setup.chips > 0)
        return m_rounds < m_setup.chips;
    return m_setup.askNext && m_setup.askNext() == NextChip::Next && m_boxes.interruptedBy() == 0;
}

int Station::exitStatus() const
{
    if (m_boxes.interruptedBy() != 0)
        return 128 + m_boxes.interruptedBy();
    return m_worst;
}
