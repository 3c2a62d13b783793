// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/Station.h"

#include <algorithm>

Station::Station(StationBoxes &boxes, StationSetup setup) : m_boxes(boxes), m_setup(std::move(setup))
{
    for (std::size_t i = 0; i < m_boxes.count(); ++i)
        m_tally.push_back({m_boxes.report(i).port, 0, 0});
    m_warned.assign(m_setup.fields.size(), false);
}

std::vector<BoxReport> Station::run()
{
    if (m_setup.roundStarts)
        m_setup.roundStarts();
    std::vector<std::size_t> boxes = m_boxes.open();
    const auto inRound = [&boxes](std::size_t box) {
        return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
    };
    // The boxes whose ports did not open touched no chip: their reports
    // come first.
    std::vector<BoxReport> round;
    for (std::size_t i = 0; i < m_boxes.count(); ++i) {
        if (!inRound(i))
            record(i, round);
    }
    if (!round.empty() && m_setup.roundDone && (m_setup.station || boxes.empty()))
        m_setup.roundDone(round);

    while (!boxes.empty() && m_boxes.interruptedBy() == 0) {
        if (m_rounds > 0 && m_setup.roundStarts)
            m_setup.roundStarts();
        std::vector<std::size_t> waiting; // the boxes this round has no numbers for
        if (!giveNumbers(boxes, waiting))
            break;
        ++m_rounds;
        m_boxes.runChips(boxes);
        if (m_setup.station)
            round.clear();
        std::vector<std::size_t> stillOpen;
        for (std::size_t i = 0; i < m_boxes.count(); ++i) {
            if (!inRound(i))
                continue;
            if (m_setup.afterChip)
                m_setup.afterChip(i);
            if (m_setup.station)
                m_boxes.report(i).round = m_rounds;
            record(i, round);
            if (m_boxes.isOpen(i))
                stillOpen.push_back(i);
            else if (m_setup.station && m_setup.boxLeft)
                m_setup.boxLeft(m_boxes.report(i).port);
        }
        for (std::size_t box : waiting) {
            m_boxes.report(box) =
                notRunReport(m_boxes.report(box), describe({ProductionProblemKind::BoxNotRun}));
            if (m_setup.station)
                m_boxes.report(box).round = m_rounds;
            record(box, round);
        }
        if (m_setup.roundDone) {
            if (m_setup.station) {
                m_setup.roundDone(round);
            } else {
                std::vector<BoxReport> reports;
                for (std::size_t i = 0; i < m_boxes.count(); ++i)
                    reports.push_back(m_boxes.report(i));
                m_setup.roundDone(reports);
            }
        }
        boxes = stillOpen;
        const bool countDone = m_setup.chips > 0 && m_rounds >= m_setup.chips;
        if (!m_setup.station || m_worst == ExitStatus::Usage || !waiting.empty() || countDone
            || !numbersForAnotherChip() || !anotherChip())
            break;
    }
    m_boxes.closeAll();
    if (m_setup.station)
        return m_reports;
    // One report per box, in the order of the ports, for a single chip.
    std::vector<BoxReport> reports;
    for (std::size_t i = 0; i < m_boxes.count(); ++i)
        reports.push_back(m_boxes.report(i));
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
    if (report.result == BoxResult::Ok)
        ++tally.ok;
    else
        ++tally.failed;
    if (m_rounds > 0)
        ++(report.result == BoxResult::Ok ? m_shift.pass : m_shift.fail);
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
