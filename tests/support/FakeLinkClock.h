// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkClock.h"

#include <QStringList>

#include <functional>

#include <vector>

// A clock that never waits: records the waits asked for and fires the
// watchdog when the test says so.
class FakeLinkClock : public LinkClock {
public:
    QStringList *events = nullptr; // optional shared log (with the fake port)
    std::vector<int> waits;
    std::function<void(int)> onWait; // runs inside each blocking wait
    bool armed = false;

    void armWatchdog() override { armed = true; }
    void disarmWatchdog() override { armed = false; }
    bool watchdogArmed() const override { return armed; }
    void blockingWait(int milliseconds) override;
    void setWatchdogHandler(std::function<void()> handler) override { m_handler = std::move(handler); }

    // The timer's period has passed: fires only while armed, as a timer does.
    void fire();

private:
    std::function<void()> m_handler;
};
