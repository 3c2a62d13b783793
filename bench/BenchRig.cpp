// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchRig.h"

#include "chips/ChipCatalogue.h"
#include "support/ProgrammerTestAccess.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
// Runs one chip operation at a time on a simulated box behind a pseudo-terminal, and works out how
// long such traffic takes on the wire alone. The BenchRig constructor starts the box, fills the
// image and opens the port. Each run then goes through runUntilEnd, which begins the operation and
// stays in the event loop until operationEnded stores the outcome and quits it. A failed start or
// an unexpected outcome ends the process, so callers see results only of runs that ended as
// expected.
constexpr double kWireBytesPerSecond = 57600.0 / 10.0;
constexpr int kRequestBytes = 12;

[[noreturn]] void die(const QString &why)
{
    std::fprintf(stderr, "zazovod-bench: %s\n", qPrintable(why));
    std::exit(1);
}
} // namespace

void startSimulatedBox(BoxOnPty &sim, LineTiming timing)
{
    QString error;
    if (!sim.start(timing, BoxFault{}, &error))
        die(QStringLiteral("no pseudo-terminal: ") + error);
}

QString benchOperationName(BenchOperation op)
{
    switch (op) {
    case BenchOperation::Program: return QStringLiteral("Program");
    case BenchOperation::Verify: return QStringLiteral("Verify");
    case BenchOperation::Read: return QStringLiteral("Read");
    case BenchOperation::BlankCheck: return QStringLiteral("Blank check");
    }
    return {};
}

double blockWireSeconds(int blocks)
{
    return blocks * (kRequestBytes + 12) / kWireBytesPerSecond;
}

double pagesWireSeconds(int pages, int dataPacks, int pageWriteMs)
{
    const int exchanges = pages + dataPacks + 1;
    return exchanges * (kRequestBytes + 1) / kWireBytesPerSecond + pages * pageWriteMs / 1000.0;
}

double wireLimitSeconds(BenchOperation op, int bufferSize, int pageWriteMs)
{
    // The other three operations are one pass over the chip in 8-byte blocks, rounded up: 12 bytes
    // make 2 blocks.
    if (op != BenchOperation::Program)
        return blockWireSeconds((bufferSize + 7) / 8);
    // For 65536 bytes: 512 pages and 8192 packs, so 8705 exchanges of 13 bytes take 19.65 s, and
    // 512 writes of 5 ms add 2.56 s.
    const int pages = bufferSize <= 64 ? 1 : bufferSize / 128;
    const int dataPacks = bufferSize == 12 ? 2 : pages * 16;
    return pagesWireSeconds(pages, dataPacks, pageWriteMs);
}

BenchRig::BenchRig(const char *chipItem, LineTiming timing, bool classicBursts)
{
    startSimulatedBox(m_sim, timing);

    // OperationEvents is a private base, so the conversion must be made here, inside the class;
    // make_unique has no access to it.
    m_programmer = std::make_unique<Programmer>(m_port, m_clock, static_cast<OperationEvents &>(*this));
    m_programmer->setClassicBursts(classicBursts);
    const ChipRow *row = findChip(chipItem);
    if (!row)
        die(QStringLiteral("unknown chip ") + QString::fromLatin1(chipItem));
    m_chipName = QString::fromUtf8(row->caption).section(QLatin1Char('-'), 0, 0);
    m_programmer->selectChip(*row);
    Image &image = m_programmer->image().BinCode;
    // The low byte of i * 7 repeats every 256 addresses; mixing in the high address byte tells the
    // stretches apart: address 0 gets 0x00, address 256 gets 0x01.
    for (int i = 0; i < kImageSize; ++i)
        image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7) ^ (i >> 8));

    // Open the device directly: the settling waits of a real box would only
    // add a constant to every run.
    m_port.setLineKind(timing.paced ? LineKind::SerialLine : LineKind::Detect);
    if (!m_port.open(m_sim.path()))
        die(QStringLiteral("cannot open ") + m_sim.path());
    // The port was opened without the programmer, so its link state has to be set by hand.
    ProgrammerTestAccess::linkState(*m_programmer).PortOpen = true;
}

// The port closes before the box at its other end stops. The members go afterwards in reverse
// order, the programmer before the port and clock it was given.
BenchRig::~BenchRig()
{
    m_port.close();
    m_sim.stop();
}

BenchResult BenchRig::run(BenchOperation op)
{
    const OutcomeKind expected = op == BenchOperation::BlankCheck ? OutcomeKind::NotBlank : OutcomeKind::Done;
    return runUntilEnd(benchOperationName(op), expected, [this, op] {
        switch (op) {
        case BenchOperation::Program: m_programmer->startProgram(); break;
        case BenchOperation::Verify: m_programmer->startVerify(); break;
        case BenchOperation::Read: m_programmer->startRead(); break;
        case BenchOperation::BlankCheck: m_programmer->startBlankCheck(); break;
        }
    });
}

BenchResult BenchRig::runStep(const QString &what, const std::function<void(Programmer &)> &start)
{
    return runUntilEnd(what, OutcomeKind::Done, [this, &start] { start(*m_programmer); });
}

BenchResult BenchRig::runReadTwice()
{
    const auto read = [](Programmer &programmer) { programmer.startRead(); };
    const BenchResult first = runStep(QStringLiteral("read"), read);
    m_programmer->keepFirstRead();
    const BenchResult second = runStep(QStringLiteral("second read"), read);
    if (!m_programmer->differencesFromFirstRead().empty())
        die(QStringLiteral("%1: the two reads differ").arg(m_chipName));
    return {first.seconds + second.seconds, first.exchanges + second.exchanges};
}

BenchResult BenchRig::runUntilEnd(const QString &what, OutcomeKind expected, const std::function<void()> &start)
{
    const int before = m_sim.line().withBox([](SimulatedBox &box) { return box.requestCount(); });
    // Clears the previous run's outcome, which could otherwise pass for this one's.
    m_outcome.reset();
    QElapsedTimer timer;
    timer.start();
    // This must only begin the operation: a quit() that comes before exec() is lost, and the loop
    // would then not return.
    start();
    m_loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int exchanges = m_sim.line().withBox([](SimulatedBox &box) { return box.requestCount(); }) - before;

    if (!m_outcome || m_outcome->kind != expected)
        die(QStringLiteral("%1 %2 did not end as expected").arg(m_chipName, what));
    return {seconds, exchanges};
}

void BenchRig::operationEnded(const OperationOutcome &outcome)
{
    m_outcome = outcome;
    m_loop.quit();
}

// The list must not be empty, since both iterators are dereferenced unchecked. Runs of 0 to 10 s
// and 1 to 12 s span 12 s.
double reportsSpanSeconds(const std::vector<BoxReport> &reports)
{
    const auto first = std::min_element(reports.begin(), reports.end(), [](const BoxReport &a, const BoxReport &b) {
                           return a.started < b.started;
                       })->started;
    const auto last = std::max_element(reports.begin(), reports.end(), [](const BoxReport &a, const BoxReport &b) {
                          return a.ended < b.ended;
                      })->ended;
    return std::chrono::duration<double>(last - first).count();
}
