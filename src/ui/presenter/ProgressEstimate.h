// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

// How far an operation has come, and how long the rest will take at the
// rate of the last few seconds. It knows no clock: every call gives the
// time, in milliseconds on a clock that does not go back, so that the
// window passes its own clock and tests pass theirs.
class ProgressEstimate {
public:
    // The rate is measured over this much of the most recent progress, so
    // that the time left follows the line when it slows down or speeds up.
    static constexpr std::int64_t kRateWindowMs = 5000;
    // No time left is given before progress has been measured over this long:
    // the first few exchanges say little about the rest.
    static constexpr std::int64_t kFirstEstimateMs = 500;

    // An operation of `total` bytes begins at `nowMs`, nothing done yet.
    void start(int total, std::int64_t nowMs);
    // The operation has come to `position` bytes at `nowMs`.
    void progressed(int position, std::int64_t nowMs);

    int total() const { return m_total; }
    // The bytes done, never more than the total.
    int done() const;
    // 0 to 100, rounded down: 100 only once every byte is done.
    int percent() const;
    // Nothing until the rate can be measured.
    std::optional<std::int64_t> millisecondsLeft() const;

private:
    struct Sample {
        std::int64_t ms;
        int position;
    };
    std::deque<Sample> m_samples; // the most recent progress, oldest first
    int m_total = 0;
};

// The line a progress dialog shows under its title while an operation
// runs: "37%，24576/65536 字节，剩余 0:21", without the time left while
// there is no estimate; in the window's language.
QString progressLine(const ProgressEstimate &estimate);
