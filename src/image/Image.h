// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kImageSize = 65536;
inline constexpr std::uint8_t kFillValue = 0xFF;

// The 64 KiB of bytes the program works on, whatever the chip's size.
using Image = std::array<std::uint8_t, kImageSize>;
