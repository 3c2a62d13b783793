/*
 * Takes a group of boxes through rounds of chips, one chip per open box and round. run() opens the
 * ports, and for each round has giveNumbers() put serial numbers into the images, runs the chips,
 * and has record() count, log and keep each report. Boxes that are no longer open drop out of the
 * next round. Outside station mode the loop ends after one round. exitStatus() and tallyText()
 * read what the rounds left behind, so they are meant for after run().
 */
#include "cli/Station.h"

#include "cli/CliTexts.h"

#include <algorithm>

Station::Station(Gang &gang, StationSetup setup) : m_gang(gang), m_setup(std::move(setup))
{
    // One tally per box in the gang's order: record() finds a box's tally by that same index.
    for (const std::unique_ptr<BoxRun> &box : m_gang.boxes())
        m_tally.push_back({box->report().port, 0, 0});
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
    // For a single chip the call after the run shows these boxes too, so they are shown here only
    // in station mode, or when no box opened and no round will follow.
    if (!round.empty() && m_setup.roundDone && (m_setup.station || boxes.empty()))
        m_setup.roundDone(round);

    while (!boxes.empty() && m_gang.interruptedBy() == 0) {
        // The first round was announced before the ports opened; this skips a second call for it.
        if (m_rounds > 0 && m_setup.roundStarts)
            m_setup.roundStarts();
        if (!giveNumbers(boxes))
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
            // Set before record(), so that the log line and the stored copy carry the round.
            if (m_setup.station)
                box.report().round = m_rounds;
            record(box, i, round);
            if (box.isOpen())
                stillOpen.push_back(&box);
            else if (m_setup.station && m_setup.note)
                m_setup.note(cliText(CliText::BoxLeavesStation).arg(box.report().port));
        }
        if (m_setup.roundDone)
            m_setup.roundDone(m_setup.station ? round : m_gang.reports());
        boxes = stillOpen;
        // The order counts: anotherChip() may ask the operator, so it comes last and is not
        // reached when the run ends anyway.
        if (!m_setup.station || m_worst == ExitStatus::Usage || !anotherChip())
            break;
    }
    for (const std::unique_ptr<BoxRun> &box : m_gang.boxes())
        box->close();
    // One report per box, in the order of the ports, for a single chip.
    return m_setup.station ? m_reports : m_gang.reports();
}

bool Station::giveNumbers(const std::vector<BoxRun *> &boxes)
{
    if (!m_setup.serial)
        return true;
    SerialRefusal refusal;
    // One number per open box, all or none. They are spent from here on, so a chip that fails gets
    // a new number at the next try.
    const std::optional<SerialRange> range = m_setup.allocator->take(static_cast<int>(boxes.size()), &refusal);
    if (!range) {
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
    const SerialField &field = *m_setup.serial;
    // With first 1000 and step 2, three boxes get 1000, 1002 and 1004. The bytes overwrite last
    // round's number in each box's own image. The field must lie wholly inside the image, as the
    // copy goes by the address alone.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::uint64_t value = range->value(static_cast<int>(i));
        const QByteArray bytes = field.bytes(value);
        Image &image = boxes[i]->programmer().image().BinCode;
        std::copy(bytes.begin(), bytes.end(), image.begin() + field.address);
        boxes[i]->setNextSerial(ChipSerial{field.text(value), value});
    }
    return true;
}

void Station::record(BoxRun &box, std::size_t index, std::vector<BoxReport> &round)
{
    BoxReport &report = box.report();
    Tally &tally = m_tally[index];
    if (report.result == BoxResult::Ok)
        ++tally.ok;
    else
        ++tally.failed;
    // Boxes whose ports did not open are recorded while m_rounds is still 0: they count in the
    // tally, but not in the shift.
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
    // Comes after the log, so that a failed append raises the worst status too. The copies below
    // then hold the error message as well.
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
    // Asked again after the answer, because a signal may arrive during the wait for it.
    return m_setup.askNext && m_setup.askNext() == NextChip::Next && m_gang.interruptedBy() == 0;
}

int Station::exitStatus() const
{
    // An interruption outranks the worst status. SIGINT, number 2, gives 130, as shells report it.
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
