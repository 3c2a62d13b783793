#include "production/Station.h"

#include "cli/CliTexts.h"

#include <algorithm>

Station::Station(Gang &gang, StationSetup setup) : m_gang(gang), m_setup(std::move(setup))
{
    for (const std::unique_ptr<BoxRun> &box : m_gang.boxes())
        m_tally.push_back({box->report().port, 0, 0});
    m_warned.assign(m_setup.fields.size(), false);
}

std::vector<BoxReport> Station::run()
{
    if (m_setup.roundStarts)
        m_setup.roundStarts();
    std::vector<BoxRun *> boxes = m_gang.open();
    const auto inRound = [&boxes](const BoxRun &box) {
        return std::find(boxes.begin(), boxes.end(), &box) != boxes.end();
    };

    // The boxes whose ports did not open touched no chip: their reports
    // come first.
    std::vector<BoxReport> round;
    for (std::size_t i = 0; i < m_gang.boxes().size(); ++i) {
        if (!inRound(*m_gang.boxes()[i]))
            record(*m_gang.boxes()[i], i, round);
    }
    if (!round.empty() && m_setup.roundDone && (m_setup.station || boxes.empty()))
        m_setup.roundDone(round);

    while (!boxes.empty() && m_gang.interruptedBy() == 0) {
        if (m_rounds > 0 && m_setup.roundStarts)
            m_setup.roundStarts();
        std::vector<BoxRun *> waiting; // the boxes this round has no numbers for
        if (!giveNumbers(boxes, waiting))
            break;
        ++m_rounds;
        m_gang.runChips(boxes);
        if (m_setup.station)
            round.clear();
        std::vector<BoxRun *> stillOpen;
        for (std::size_t i = 0; i < m_gang.boxes().size(); ++i) {
            BoxRun &box = *m_gang.boxes()[i];
            if (!inRound(box))
                continue;
            if (m_setup.afterChip)
                m_setup.afterChip(i, box);
            if (m_setup.station)
                box.report().round = m_rounds;
            record(box, i, round);
            if (box.isOpen())
                stillOpen.push_back(&box);
            else if (m_setup.station && m_setup.note)
                m_setup.note(cliText(CliText::BoxLeavesStation).arg(box.report().port));
        }
        for (BoxRun *box : waiting) {
            const auto index = static_cast<std::size_t>(
                std::find_if(m_gang.boxes().begin(), m_gang.boxes().end(),
                             [box](const std::unique_ptr<BoxRun> &b) { return b.get() == box; })
                - m_gang.boxes().begin());
            box->report() = notRunReport(box->report(), cliText(CliText::FieldBoxNotRun));
            if (m_setup.station)
                box->report().round = m_rounds;
            record(*box, index, round);
        }
        if (m_setup.roundDone)
            m_setup.roundDone(m_setup.station ? round : m_gang.reports());
        boxes = stillOpen;
        const bool countDone = m_setup.chips > 0 && m_rounds >= m_setup.chips;
        if (!m_setup.station || m_worst == ExitStatus::Usage || !waiting.empty() || countDone
            || !numbersForAnotherChip() || !anotherChip())
            break;
    }
    for (const std::unique_ptr<BoxRun> &box : m_gang.boxes())
        box->close();
    // One report per box, in the order of the ports, for a single chip.
    return m_setup.station ? m_reports : m_gang.reports();
}

bool Station::giveNumbers(std::vector<BoxRun *> &boxes, std::vector<BoxRun *> &waiting)
{
    if (m_setup.fields.empty())
        return true;
    const FieldsLeft left = fieldsLeft(m_setup.fields);
    // As many boxes as there are numbers for run; the others wait.
    const std::size_t numbered = static_cast<std::size_t>(std::min<std::uint64_t>(left.chips, boxes.size()));
    SerialRefusal refusal = left.refusal.value_or(SerialRefusal{});
    if (refusal.message.isEmpty())
        refusal.message = cliText(CliText::FieldsUsedUp);
    std::optional<std::vector<SerialRange>> ranges;
    if (numbered > 0)
        ranges = takeFields(m_setup.fields, static_cast<int>(numbered), &refusal, m_setup.store);
    if (!ranges) {
        if (m_setup.note)
            m_setup.note(refusal.message);
        m_worst = std::max(m_worst, int(ExitStatus::Usage));
        if (!m_setup.station) {
            // No chip was touched; each box's report says why.
            for (BoxRun *box : boxes) {
                BoxReport &report = box->report();
                report.reason = refusal.reason;
                report.messages << refusal.message;
                report.status = ExitStatus::Usage;
            }
        }
        return false;
    }
    waiting.assign(boxes.begin() + static_cast<std::ptrdiff_t>(numbered), boxes.end());
    boxes.resize(numbered);
    if (!waiting.empty() && m_setup.note)
        m_setup.note(cliText(CliText::FieldsFewerThanBoxes).arg(numbered).arg(numbered + waiting.size()));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        Image &image = boxes[i]->programmer().image().BinCode;
        boxes[i]->setNextSerial(placeFields(m_setup.fields, *ranges, static_cast<int>(i), image));
    }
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
        if (!field.allocator || m_warned[i] || !m_setup.note)
            continue;
        const std::uint64_t remaining = left.perField[i] - taken;
        if (remaining >= field.warnBelow)
            continue;
        m_warned[i] = true;
        m_setup.note(cliText(CliText::FieldsFewLeft)
                         .arg(remaining)
                         .arg(field.field.name, field.field.text(field.last)));
    }
}

// In station mode, before the next chip is asked for: a number is left for
// it; otherwise the station says so and ends.
bool Station::numbersForAnotherChip()
{
    if (m_setup.fields.empty() || m_gang.interruptedBy() != 0)
        return true;
    const FieldsLeft left = fieldsLeft(m_setup.fields);
    if (left.chips > 0)
        return true;
    if (m_setup.note) {
        if (left.refusal && !left.refusal->message.isEmpty())
            m_setup.note(left.refusal->message);
        if (!left.refusal || left.refusal->reason == QLatin1String("serial-used-up"))
            m_setup.note(cliText(CliText::FieldsUsedUp));
    }
    m_worst = std::max(m_worst, int(ExitStatus::Usage));
    return false;
}

void Station::record(BoxRun &box, std::size_t index, std::vector<BoxReport> &round)
{
    BoxReport &report = box.report();
    Tally &tally = m_tally[index];
    if (report.result == BoxResult::Ok)
        ++tally.ok;
    else
        ++tally.failed;
    if (m_rounds > 0)
        ++(report.result == BoxResult::Ok ? m_shift.pass : m_shift.fail);
    if (m_setup.log) {
        QString error;
        if (!m_setup.log->append(runLogLine(report, m_setup.logContext), &error)) {
            // Nothing more is done that the log would not hold.
            if (m_setup.note)
                m_setup.note(error);
            report.messages << error;
            report.status = std::max(report.status, int(ExitStatus::Usage));
        }
    }
    m_worst = std::max(m_worst, report.status);
    round.push_back(report);
    m_reports.push_back(report);
}

bool Station::anotherChip()
{
    if (m_gang.interruptedBy() != 0)
        return false;
    if (m_setup.chips > 0)
        return m_rounds < m_setup.chips;
    return m_setup.askNext && m_setup.askNext() == NextChip::Next && m_gang.interruptedBy() == 0;
}

int Station::exitStatus() const
{
    if (m_gang.interruptedBy() != 0)
        return 128 + m_gang.interruptedBy();
    return m_worst;
}

QString Station::tallyText() const
{
    QStringList boxes;
    for (const Tally &t : m_tally)
        boxes << cliText(CliText::BoxTally).arg(t.port).arg(t.ok).arg(t.failed);
    return boxes.join(QStringLiteral("; "));
}
