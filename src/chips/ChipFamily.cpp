// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/ChipFamily.h"

namespace {
// Bits above the 16th are dropped: 0x10000 gives 0.
std::uint8_t highByte(std::int32_t value)
{
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
std::uint8_t lowByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}
} // namespace

RequestAddress i2cAddress(const ChipParams &chip, std::int32_t byteAddress)
{
    // Address 0x0123 becomes 01 23 00 with a two-byte word address and 00 23 01 without.
    if (twoByteMode(chip))
        return {highByte(byteAddress), lowByte(byteAddress), 0};
    return {0, lowByte(byteAddress), highByte(byteAddress)};
}

RequestAddress microWireAddress(const ChipParams &chip, std::int32_t unitAddress)
{
    return {highByte(unitAddress), lowByte(unitAddress), chip.AddrBits};
}

RequestAddress spiAddress(ChipParams &chip, std::int32_t byteAddress)
{
    const std::uint8_t high = highByte(byteAddress);
    // Rewritten for each address, so the chip's AddrBits changes during a walk: 0x00F8 records 0
    // and 0x0100 records 1.
    chip.AddrBits = high != 0 ? 1 : 0;
    return {high, lowByte(byteAddress), chip.AddrBits};
}

// The pack's remaining bytes are left alone, so the caller must take the checksum after this call.
void fillAddressedRequest(std::array<std::uint8_t, 12> &pack, std::uint8_t command, RequestAddress address,
                          std::uint8_t byte5, const ChipParams &chip)
{
    pack[0] = command;
    pack[1] = address.byte1;
    pack[2] = address.byte2;
    pack[3] = address.byte3;
    pack[4] = 0;
    pack[5] = byte5;
    pack[6] = chip.ChipType;
    pack[7] = chip.ChipMode;
    pack[8] = 0;
}
