// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FakeLinkClock.h"

#include <QString>

#include <deque>
#include <functional>
#include <utility>

// A clock whose timed continuations (the box's settling time after a port
// opens) wait until the test lets time pass.
class DeferringClock : public FakeLinkClock {
public:
    std::deque<std::pair<int, std::function<void()>>> pending;
    void waitThen(int milliseconds, std::function<void()> then) override
    {
        if (events)
            events->append(QStringLiteral("timer %1").arg(milliseconds));
        pending.emplace_back(milliseconds, std::move(then));
    }
    void passOne()
    {
        auto next = std::move(pending.front());
        pending.pop_front();
        next.second();
    }
    void passAll()
    {
        while (!pending.empty())
            passOne();
    }
};
