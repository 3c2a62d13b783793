#pragma once

#include "chips/ChipParams.h"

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

inline bool twoByteMode(const ChipParams &chip)
{
    return (chip.ChipMode & 2) == 2;
}

namespace ChipFamily {
inline constexpr std::uint8_t I2C = 2;
inline constexpr std::uint8_t MicroWire = 3;
inline constexpr std::uint8_t SPI = 5;
} // namespace ChipFamily
