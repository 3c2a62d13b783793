// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presenter/PortConnection.h"

#include "link/Link.h"
#include "messages/PortFailureText.h"
#include "programmer/Programmer.h"
#include "texts/WindowTexts.h"

namespace {
// Keeps the operation commands off while a port opens and settles them when the open ends.
// setCommand() records the wanted states in m_wanted, and finish() replays them once the outcome
// is known. m_connecting and m_failed decide what reaches m_apply and which text showState()
// gives.
std::size_t commandSlot(Command command)
{
    // Command's values run from 0 to 5, matching the six slots of m_wanted.
    return static_cast<std::size_t>(command);
}
} // namespace

PortConnection::PortConnection(Programmer &programmer, WindowServices &windows,
                               std::function<void(Command, bool)> apply, std::function<void(const QString &)> stateShown)
    : m_programmer(programmer), m_windows(windows), m_apply(std::move(apply)), m_stateShown(std::move(stateShown))
{
}

void PortConnection::setCommand(Command command, bool on)
{
    // Recorded even when it cannot take effect: after a failed open a command is applied as off,
    // yet stays wanted for the next open that succeeds.
    m_wanted[commandSlot(command)] = on;
    if (!m_connecting)
        m_apply(command, on && !m_failed);
}

void PortConnection::showState()
{
    if (m_connecting) {
        m_stateShown(Text(WindowText::ConnectingToBox));
        return;
    }
    const auto failure = m_programmer.openFailure();
    if (m_failed && failure) {
        m_stateShown(Text(WindowText::PortUnusable).arg(QStringLiteral("COM%1").arg(m_port), Text(portFailureText(*failure))));
        return;
    }
    m_stateShown(QString());
}

void PortConnection::open(int n, std::function<void(bool ready)> ended)
{
    m_windows.markPort(n);
    m_port = n;
    // A second open during the first skips this: the commands are off and the text is shown
    // already.
    if (!m_connecting) {
        m_connecting = true;
        // Nothing runs on a port that is not ready yet; the states asked
        // for meanwhile are kept in m_wanted.
        for (Command command : kOperationCommands)
            m_apply(command, false);
        showState();
    }
    m_programmer.openPortNumberLater(n, [this, ended = std::move(ended)](bool ready) { finish(ready, ended); });
}

void PortConnection::finish(bool ready, const std::function<void(bool)> &ended)
{
    // Both flags must be set before showState(), which reads them.
    m_connecting = false;
    m_failed = !ready;
    // A port that cannot be used is not shown as the one in use.
    if (m_failed)
        m_windows.markPort(0);
    showState();
    for (Command command : kOperationCommands)
        m_apply(command, m_wanted[commandSlot(command)] && !m_failed);
    if (ended)
        ended(ready);
}
