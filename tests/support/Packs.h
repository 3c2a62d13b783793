// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <vector>

// A 12-byte request with bytes 0..9 as given (the rest 0) and its sum in
// bytes 10 (high) and 11 (low).
inline std::vector<std::uint8_t> summedRequest(std::initializer_list<int> bytes)
{
    std::vector<std::uint8_t> p(12, 0);
    std::size_t i = 0;
    for (int b : bytes)
        p[i++] = static_cast<std::uint8_t>(b);
    const int sum = std::accumulate(p.begin(), p.begin() + 10, 0);
    p[10] = static_cast<std::uint8_t>(sum >> 8);
    p[11] = static_cast<std::uint8_t>(sum);
    return p;
}
