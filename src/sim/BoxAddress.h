// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// Where a block-read or page-write request points in the simulated box's
// memory, decoded as the chip on the box would see it.
//
// The box keeps one 64 KiB memory in image order (a 16-bit MicroWire word W
// covers bytes 2W and 2W+1). A request also implies how far the chip's
// addressing reaches, and addresses wrap inside that space as they do on a
// real chip that ignores the address bits it does not have:
//
// | family (byte 6)        | address                           | space          |
// |------------------------|-----------------------------------|----------------|
// | I2C, ChipMode & 2      | bytes 1 (high) and 2 (low)        | 64 KiB         |
// | I2C, otherwise         | byte 3 bits 2..0 (the block-select| 2 KiB          |
// |                        | bits of the device address), 2    |                |
// | MicroWire              | W = bytes 1, 2 in words           | 2^byte3 units  |
// |                        | (ChipMode & 2) or bytes           |                |
// | SPI, ChipMode & 2      | bytes 1 and 2                     | 64 KiB         |
// | SPI, otherwise         | byte 2, with byte 3 (the upper-   | 512 bytes      |
// |                        | address flag) as address bit 8    |                |
//
// Nothing for an unknown family or a MicroWire address width (byte 3) of 0
// or one that would reach past 64 KiB.
struct ChipAddress {
    std::uint32_t byteAddress; // first byte of the transfer, inside the space
    std::uint32_t spaceSize;   // a power of two, at most 65536

    // Memory index of the k-th byte of a transfer starting here.
    std::uint32_t at(std::uint32_t k) const { return (byteAddress + k) & (spaceSize - 1); }
};

std::optional<ChipAddress> decodeAddress(const std::uint8_t *request);
