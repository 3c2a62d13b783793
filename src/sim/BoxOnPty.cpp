// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/BoxOnPty.h"

// Opens a pseudo-terminal, hands its master descriptor to a line that serves the box, and swaps in
// a new terminal when the line calls back for an unplug. The mutex covers the terminal, because
// path() may be asked for while replug() replaces it.
bool BoxOnPty::start(const LineTiming &timing, const BoxFault &fault, QString *error,
                     std::function<void(const SimulatedBox &)> onSettled)
{
    {
        std::lock_guard<std::mutex> lock(m_terminalMutex);
        if (!m_terminal.open(error))
            return false;
    }
    m_line = std::make_unique<BoxLine>(m_box, m_terminal.masterFd());
    m_line->setTiming(timing);
    m_line->setFault(fault);
    m_line->onSettled = std::move(onSettled);
    m_line->onUnplug = [this] { return replug(); };
    m_line->start();
    return true;
}

void BoxOnPty::stop()
{
    if (m_line)
        m_line->stop();
    m_line.reset();
}

QString BoxOnPty::path() const
{
    std::lock_guard<std::mutex> lock(m_terminalMutex);
    return m_terminal.path();
}

int BoxOnPty::replug()
{
    std::lock_guard<std::mutex> lock(m_terminalMutex);
    m_terminal.close();
    QString error;
    // The reason is dropped here: the line learns of the failure by -1 alone, and the count stays
    // as it was.
    if (!m_terminal.open(&error))
        return -1;
    ++m_replugs;
    return m_terminal.masterFd();
}
