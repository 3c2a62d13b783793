#include "sim/BoxOnPty.h"

bool BoxOnPty::start(const LineTiming &timing, const BoxFault &fault, QString *error,
                     std::function<void(const SimulatedBox &)> onSettled)
{
    if (!m_terminal.open(error))
        return false;
    m_line = std::make_unique<BoxLine>(m_box, m_terminal.masterFd());
    m_line->setTiming(timing);
    m_line->setFault(fault);
    m_line->onSettled = std::move(onSettled);
    m_line->start();
    return true;
}

void BoxOnPty::stop()
{
    if (m_line)
        m_line->stop();
    m_line.reset();
}
