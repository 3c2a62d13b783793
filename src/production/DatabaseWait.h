// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

// How long a station waits for the line's database when it does not answer
// (a restart, a network cut) before it stops, and what ends the wait early.
struct DatabaseWait {
    using Clock = std::chrono::steady_clock;

    std::chrono::milliseconds patience = std::chrono::seconds(60);
    // True once the operator asked the station to stop (a signal): a wait
    // ends at once.
    std::function<bool()> interrupted;

    // Whether a wait that began at `since` is over.
    bool over(Clock::time_point since) const
    {
        return Clock::now() - since >= patience || (interrupted && interrupted());
    }
};
