#pragma once

#include "link/LinkClock.h"

#include <QTimer>

// The link's clock on the Qt event loop: a single QTimer as the reply
// watchdog and a sleep of the GUI thread for the settling waits.
class QtLinkClock : public LinkClock {
public:
    static constexpr int kWatchdogMs = 10000;

    explicit QtLinkClock(int watchdogMs = kWatchdogMs);

    void armWatchdog() override;
    void disarmWatchdog() override;
    bool watchdogArmed() const override;
    void blockingWait(int milliseconds) override;
    void setWatchdogHandler(std::function<void()> handler) override;

private:
    QTimer m_timer;
    std::function<void()> m_handler;
};
