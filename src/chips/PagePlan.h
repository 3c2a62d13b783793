#pragma once

#include "chips/ChipParams.h"
#include "image/ImageBuffer.h"

#include <cstdint>
#include <vector>

// Which pages of Program's layout (128 bytes, one page for the 12-byte
// chips) hold different bytes in `wanted` and `onChip`, comparing only the
// chip's own BufferSize bytes.
std::vector<std::int32_t> changedPages(const Image &wanted, const Image &onChip, const ChipParams &chip);

// The blocks of 8 bytes that a block read of the given pages asks for,
// in ascending order and never past the chip's last block.
std::vector<std::int32_t> blocksOfPages(const std::vector<std::int32_t> &pages, const ChipParams &chip);
