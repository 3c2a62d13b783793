// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipParams.h"

#include <array>
#include <cstdint>

// Address bytes 1..3 of block-read and page-write requests, per family.
struct RequestAddress {
    std::uint8_t byte1;
    std::uint8_t byte2;
    std::uint8_t byte3;
};

// I2C: a two-byte word address when the ChipMode bit of value 2 is set,
// else the low byte in byte 2 and the bits above it in byte 3.
RequestAddress i2cAddress(const ChipParams &chip, std::int32_t byteAddress);
// MicroWire: the address in the chip's own units and the address width.
RequestAddress microWireAddress(const ChipParams &chip, std::int32_t unitAddress);
// SPI: the address in bytes 1 and 2 and the upper-address flag in byte 3,
// which is also recorded in AddrBits.
RequestAddress spiAddress(ChipParams &chip, std::int32_t byteAddress);

// Fills bytes 0..8 of a block-read or page-write request: the command, the
// address bytes, byte 4 = 0, byte 5 (the page's pack count, 0 for a read),
// the chip's family and mode, byte 8 = 0. Byte 9 keeps what the pack held.
void fillAddressedRequest(std::array<std::uint8_t, 12> &pack, std::uint8_t command, RequestAddress address,
                          std::uint8_t byte5, const ChipParams &chip);

inline bool twoByteMode(const ChipParams &chip)
{
    return (chip.ChipMode & 2) == 2;
}

namespace ChipFamily {
inline constexpr std::uint8_t I2C = 2;
inline constexpr std::uint8_t MicroWire = 3;
inline constexpr std::uint8_t SPI = 5;
} // namespace ChipFamily
