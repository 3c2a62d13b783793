// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/SizeCheck.h"

#include <algorithm>

std::optional<SizeSuspicion> suspectChipSize(const std::uint8_t *data, int size, bool blankCheck)
{
    // Without this an empty read would count as all zero, since all_of is true for an empty range.
    if (size <= 0)
        return std::nullopt;
    const std::uint8_t *end = data + size;
    const auto uniform = [&](std::uint8_t value) {
        return std::all_of(data, end, [value](std::uint8_t b) { return b == value; });
    };
    // A blank check asks to see uniform contents; say nothing about them then.
    if (uniform(0x00))
        return blankCheck ? std::nullopt : std::optional(SizeSuspicion::AllZero);
    if (uniform(0xFF))
        return blankCheck ? std::nullopt : std::optional(SizeSuspicion::AllErased);
    const int half = size / 2;
    // The uniform cases have returned by now; their halves are equal too and would be taken for a
    // wrapped address. For 512 bytes this compares bytes 0 to 255 with 256 to 511.
    if (size >= 256 && size % 2 == 0 && std::equal(data, data + half, data + half))
        return SizeSuspicion::SecondHalfRepeatsFirst;
    return std::nullopt;
}
