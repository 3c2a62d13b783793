// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presenter/PortConnection.h"

#include "link/Link.h"
#include "programmer/Programmer.h"

namespace {
std::size_t commandSlot(Command command)
{
    return static_cast<std::size_t>(command);
}
} // namespace

PortConnection::PortConnection(Programmer &programmer, WindowServices &windows,
                               std::function<void(Command, bool)> apply, std::function<void(bool)> connectingShown)
    : m_programmer(programmer), m_windows(windows), m_apply(std::move(apply)),
      m_connectingShown(std::move(connectingShown))
{
}

void PortConnection::setCommand(Command command, bool on)
{
    m_wanted[commandSlot(command)] = on;
    if (!m_connecting)
        m_apply(command, on);
}

void PortConnection::open(int n, std::function<void(bool ready)> ended)
{
    m_windows.markPort(n);
    if (!m_connecting) {
        m_connecting = true;
        // Nothing runs on a port that is not ready yet; the states asked
        // for meanwhile are kept in m_wanted.
        for (Command command : kOperationCommands)
            m_apply(command, false);
        m_connectingShown(true);
    }
    m_programmer.openPortNumberLater(n, [this, ended = std::move(ended)](bool ready) { finish(ready, ended); });
}

void PortConnection::finish(bool ready, const std::function<void(bool)> &ended)
{
    m_connecting = false;
    m_connectingShown(false);
    for (Command command : kOperationCommands)
        m_apply(command, m_wanted[commandSlot(command)]);
    if (ended)
        ended(ready);
}
