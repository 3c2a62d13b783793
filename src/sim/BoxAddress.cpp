// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/BoxAddress.h"

#include "sim/BoxChipTypes.h"

namespace {
// Turns a request's address bytes into a start offset and a wrap size: type and mode choose how
// the bytes are joined, and a mask keeps the start inside the space.
constexpr std::uint8_t kWideMode = 2; // the ChipMode bit of two-byte addresses and 16-bit words
constexpr std::uint32_t kFullSpace = 65536;

ChipAddress within(std::uint32_t address, std::uint32_t space)
{
    // The mask needs a power of two: 2100 in a space of 2048 gives 52.
    return {address & (space - 1), space};
}
} // namespace

std::optional<ChipAddress> decodeAddress(const std::uint8_t *request)
{
    const std::uint8_t chipType = request[6];
    const bool wide = (request[7] & kWideMode) != 0;
    const std::uint32_t high = request[1];
    const std::uint32_t low = request[2];
    const std::uint32_t third = request[3];

    switch (chipType) {
    case BoxChipType::I2c:
        if (wide)
            return within(high << 8 | low, kFullSpace);
        return within((third & 7) << 8 | low, 2048);
    case BoxChipType::MicroWire: {
        // Byte 3 is the chip's address width in its own units.
        const std::uint32_t unitShift = wide ? 1 : 0;
        // Words take one more bit, so width 15 just reaches 65536 bytes and 16 is turned away.
        if (third == 0 || third + unitShift > 16)
            return std::nullopt;
        const std::uint32_t units = high << 8 | low;
        // Word 300 at width 8 is byte 600, which wraps to 88 in 512.
        return within(units << unitShift, 1u << (third + unitShift));
    }
    case BoxChipType::Spi:
        if (wide)
            return within(high << 8 | low, kFullSpace);
        return within((third & 1) << 8 | low, 512);
    default:
        return std::nullopt;
    }
}
