#pragma once

#include "link/QtLinkClock.h"

#include <vector>

// The program's clock with the box's settling waits recorded instead of
// slept, and the watchdog shortened to three seconds.
class QuickClock : public QtLinkClock {
public:
    explicit QuickClock(std::vector<int> &waits) : QtLinkClock(3000), m_waits(waits) {}
    void blockingWait(int milliseconds) override { m_waits.push_back(milliseconds); }

private:
    std::vector<int> &m_waits;
};
