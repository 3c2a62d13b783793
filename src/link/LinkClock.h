// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Time as the link sees it: the 10 s reply watchdog and the blocking waits
// that let the box settle after the port opens.
class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual void armWatchdog() = 0;
    virtual void disarmWatchdog() = 0;
    virtual bool watchdogArmed() const = 0;
    // Blocks the calling (GUI) thread; no event is handled meanwhile.
    virtual void blockingWait(int milliseconds) = 0;
    // Runs `then` once `milliseconds` have passed. A clock on an event loop
    // lets events run meanwhile; this default blocks like blockingWait.
    virtual void waitThen(int milliseconds, std::function<void()> then)
    {
        blockingWait(milliseconds);
        then();
    }
    // Called each time the armed watchdog fires.
    virtual void setWatchdogHandler(std::function<void()> handler) = 0;
};
