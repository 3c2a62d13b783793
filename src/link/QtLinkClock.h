// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkClock.h"

#include <QElapsedTimer>
#include <QTimer>

// The link's clock on the Qt event loop: a single precise QTimer as the
// reply watchdog, which never acts before its full time has passed and a sleep of the GUI thread for the settling waits (or, for
// front ends that must keep their event loop running, timers).
class QtLinkClock : public LinkClock {
public:
    static constexpr int kWatchdogMs = 10000;

    explicit QtLinkClock(int watchdogMs = kWatchdogMs);

    void armWatchdog() override;
    void disarmWatchdog() override;
    bool watchdogArmed() const override;
    void blockingWait(int milliseconds) override;
    // A single-shot timer on the event loop; cancelled with the clock.
    void waitThen(int milliseconds, std::function<void()> then) override;
    void setWatchdogHandler(std::function<void()> handler) override;

private:
    void fired();

    int m_interval;
    QElapsedTimer m_armedAt;
    QTimer m_timer;
    std::function<void()> m_handler;
};
