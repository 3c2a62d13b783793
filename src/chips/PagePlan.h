// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipParams.h"

#include <cstdint>
#include <span>
#include <vector>

// Which pages of Program's layout (128 bytes, one page for the 12-byte
// chips) hold different bytes in `wanted` and `onChip`, comparing only the
// chip's own BufferSize bytes (and no more than both hold).
std::vector<std::int32_t> changedPages(std::span<const std::uint8_t> wanted, std::span<const std::uint8_t> onChip,
                                       const ChipParams &chip);

// The pages of Program's layout that hold at least one of the addresses
// `defined` marks, in ascending order.
std::vector<std::int32_t> touchedPages(const std::vector<bool> &defined, const ChipParams &chip);

// The blocks of 8 bytes that a block read of the given pages asks for,
// in ascending order and never past the chip's last block.
std::vector<std::int32_t> blocksOfPages(const std::vector<std::int32_t> &pages, const ChipParams &chip);
