// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The chip families as the box reads them from a request's family byte.
// The box keeps its own copy, apart from the program's, so that the
// simulator stays a second opinion on the protocol.
namespace BoxChipType {
inline constexpr std::uint8_t I2c = 2;
inline constexpr std::uint8_t MicroWire = 3;
inline constexpr std::uint8_t Spi = 5;
} // namespace BoxChipType
