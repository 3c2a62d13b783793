// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/QtLinkClock.h"

#include <QTimer>

#include <vector>

// The program's clock with the box's settling waits recorded instead of
// slept, and the watchdog shortened to three seconds.
class QuickClock : public QtLinkClock {
public:
    explicit QuickClock(std::vector<int> &waits) : QtLinkClock(3000), m_waits(waits) {}
    void blockingWait(int milliseconds) override { m_waits.push_back(milliseconds); }
    // The settling waits on the event loop pass at once, but after the
    // events already queued, as a real wait lets them run.
    void waitThen(int milliseconds, std::function<void()> then) override
    {
        m_waits.push_back(milliseconds);
        QTimer::singleShot(0, std::move(then));
    }

private:
    std::vector<int> &m_waits;
};
