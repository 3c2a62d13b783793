// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// The status register's eight bits, bit 0 first, and the byte they make.
using RegisterBits = std::array<bool, 8>;

inline std::uint8_t registerByte(const RegisterBits &bits)
{
    std::uint8_t value = 0;
    for (std::size_t bit = 0; bit < bits.size(); ++bit) {
        if (bits[bit])
            value = static_cast<std::uint8_t>(value | (1u << bit));
    }
    return value;
}

inline RegisterBits registerBits(std::uint8_t value)
{
    RegisterBits bits{};
    for (std::size_t bit = 0; bit < bits.size(); ++bit)
        bits[bit] = (value >> bit) & 1u;
    return bits;
}
