// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeLinkClock.h"

// Keeps each wait in the list and the shared log before its hook runs; firing leaves the watchdog
// armed.
void FakeLinkClock::blockingWait(int milliseconds)
{
    waits.push_back(milliseconds);
    if (events)
        events->append(QStringLiteral("wait %1").arg(milliseconds));
    if (onWait)
        onWait(milliseconds);
}

void FakeLinkClock::fire()
{
    if (armed && m_handler)
        m_handler();
}
