// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// What a chip's contents, as read, suggest about the chip size chosen.
enum class SizeSuspicion {
    SecondHalfRepeatsFirst, // the address wrapped: the real chip is smaller
    AllZero,                // nothing answered, or the wrong family
    AllErased,              // all 0xFF where data was expected
};

// Looks at the `size` bytes read from a chip. Uniform contents are not
// suspicious when `blankCheck` says the read was a blank check; a wrapped
// address is looked for only in chips of 256 bytes or more.
std::optional<SizeSuspicion> suspectChipSize(const std::uint8_t *data, int size, bool blankCheck);
