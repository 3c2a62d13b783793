#pragma once

#include "sim/BoxLine.h"
#include "sim/PseudoTerminal.h"

#include <functional>
#include <memory>

// The simulated box serving a pseudo-terminal of its own, on the line's
// thread: how tests and the benchmark run the box in-process. The program's
// side opens `path()`.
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

    QString path() const { return m_terminal.path(); }
    // Only after a successful start.
    BoxLine &line() { return *m_line; }

private:
    SimulatedBox &m_box;
    PseudoTerminal m_terminal;
    std::unique_ptr<BoxLine> m_line;
};
