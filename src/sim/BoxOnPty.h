// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/BoxLine.h"
#include "sim/PseudoTerminal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The simulated box serving a pseudo-terminal of its own, on the line's
// thread: how tests and the benchmark run the box in-process. The program's
// side opens `path()`.
//
// When an Unplug fault takes the box away, its pseudo-terminal is closed
// and a new one (with a new path) is opened at once: the adapter is back,
// and the program finds it again under `path()`.
class BoxOnPty {
public:
    explicit BoxOnPty(SimulatedBox &box) : m_box(box) {}
    ~BoxOnPty() { stop(); }
    BoxOnPty(const BoxOnPty &) = delete;
    BoxOnPty &operator=(const BoxOnPty &) = delete;

    // Opens the pseudo-terminal and starts serving it; false with a reason
    // when the system gives no pseudo-terminal.
    bool start(const LineTiming &timing, const BoxFault &fault, QString *error,
               std::function<void(const SimulatedBox &)> onSettled = {});
    void stop();

    QString path() const;
    // How many times the box was unplugged and came back.
    int replugs() const { return m_replugs; }
    // Only after a successful start.
    BoxLine &line() { return *m_line; }

private:
    int replug();

    SimulatedBox &m_box;
    mutable std::mutex m_terminalMutex;
    PseudoTerminal m_terminal;
    std::unique_ptr<BoxLine> m_line;
    std::atomic<int> m_replugs{0};
};
