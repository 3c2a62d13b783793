// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/BoxReport.h"
#include "programmer/Programmer.h"
#include "link/QtLinkClock.h"
#include "serial/QSerialPortAdapter.h"
#include "sim/BoxOnPty.h"
#include "sim/SimulatedBox.h"

#include <QEventLoop>

#include <functional>
#include <memory>
#include <vector>

enum class BenchOperation { Program, Verify, Read, BlankCheck };

QString benchOperationName(BenchOperation op);

// The wire's own limit for an operation on a chip of `bufferSize` bytes:
// the bytes on the line both ways at 5760 bytes a second, plus the chip's
// page write time for every page.
double wireLimitSeconds(BenchOperation op, int bufferSize, int pageWriteMs);

// The page write time of the simulated chip in the rows that run paced
// against a real chip's timing (a 24Cxx writes a page in about 5 ms).
inline constexpr int kPacedPageWriteMs = 5;

// The wire's time for `blocks` block exchanges: a 12-byte request and a
// 12-byte reply each.
double blockWireSeconds(int blocks);

// The wire's time for a Program run of `pages` pages: a page request and
// `dataPacks` data packs in all, then the closing request, each a 12-byte
// request and a 1-byte reply, plus the chip's write time for every page.
double pagesWireSeconds(int pages, int dataPacks, int pageWriteMs);

// Starts the simulated box on its pseudo-terminal with `timing`; exits the
// program when there is no pseudo-terminal to be had.
void startSimulatedBox(BoxOnPty &sim, LineTiming timing);

// Seconds from the earliest start of the boxes' runs to the latest end.
double reportsSpanSeconds(const std::vector<BoxReport> &reports);

struct BenchResult {
    double seconds;
    int exchanges;
};

// The program's logic on the real serial adapter, talking to the simulated
// box over a pseudo-terminal. On a paced line the adapter takes the
// pseudo-terminal for the serial line it models, so the program goes the
// way it goes with a real box (a request's wire time counted); unpaced, it
// finds the pseudo-terminal itself.
class BenchRig : private OperationEvents {
public:
    BenchRig(const char *chipItem, LineTiming timing, bool classicBursts);
    ~BenchRig() override;

    // Runs one whole operation; exits the program if it does not end as it
    // should (done; a blank check finds the bench's pattern).
    BenchResult run(BenchOperation op);

    // Runs what `start` begins on the programmer (one operation) to its end;
    // exits the program unless it ends done. `what` names it then.
    BenchResult runStep(const QString &what, const std::function<void(Programmer &)> &start);

    // A read that checks itself (read --verify): the chip read twice and
    // the two compared; exits the program if they differ.
    BenchResult runReadTwice();

    Programmer &programmer() { return *m_programmer; }
    // Calls `f` with the simulated box, under its lock.
    template <typename F> auto withBox(F f) { return m_sim.line().withBox(f); }

    int bufferSize() const { return m_programmer->chip().BufferSize; }
    QString chipName() const { return m_chipName; }

private:
    BenchResult runUntilEnd(const QString &what, OutcomeKind expected, const std::function<void()> &start);
    void operationStarted(Operation, int) override {}
    void operationProgressed(Operation, int) override {}
    void operationEnded(const OperationOutcome &outcome) override;
    void portReady() override {}
    void portFailed(PortFailure) override {}

    SimulatedBox m_box;
    BoxOnPty m_sim{m_box};
    QSerialPortAdapter m_port;
    QtLinkClock m_clock;
    std::optional<OperationOutcome> m_outcome; // how the last operation ended
    std::unique_ptr<Programmer> m_programmer;
    QEventLoop m_loop;
    QString m_chipName;
};
