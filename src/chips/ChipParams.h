// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct ChipRow;

// The parameters of the selected chip, set only by the chip selection and
// read by the engines, the grid and the file code.
struct ChipParams {
    std::uint8_t ChipType = 0;  // 2 I2C, 3 MicroWire, 5 SPI (ISP)
    std::uint8_t ChipMode = 0;  // 0, 2 or 4; the builders test the bit of value 2
    std::uint8_t AddrBits = 0;  // MicroWire address width; SPI upper-address flag
    std::int32_t BufferSize = 0; // capacity in bytes, 12..65536
    const ChipRow *row = nullptr; // the catalogue row chosen; none before the first choice
};
