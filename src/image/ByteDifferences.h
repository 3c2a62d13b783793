// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One byte where the chip is not what it should be.
struct ByteDifference {
    int address;
    std::uint8_t expected;
    std::uint8_t actual;
};

// Every address where `actual` differs from `expected`, in address order;
// the shorter of the two sets the range.
std::vector<ByteDifference> byteDifferences(std::span<const std::uint8_t> expected,
                                            std::span<const std::uint8_t> actual);

// Every byte of `actual` that is not `fill` (a blank chip reads 0xFF).
std::vector<ByteDifference> bytesNotFilled(std::span<const std::uint8_t> actual, std::uint8_t fill);
