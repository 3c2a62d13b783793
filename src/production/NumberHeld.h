// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ChipFields.h"

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

// Whether a chip already holds a number of a field: its bytes at the
// field's place read as a number in the field's format, and that number is
// one the field could have issued (from its START to its last, a whole
// number of steps from START):
//
//   decN, hexN  the prefix, then N digits as the field writes them
//               (hex in capitals)
//   leN, beN    any bytes: the number they make
//   bcdN        every half byte a digit 0..9
//   mac         the six bytes as one 48-bit number (so within the vendor
//               block of START)
//
// Bytes that are all 0xFF (a blank chip) never hold a number, nor does a
// checksum, which takes no number of its own.
std::optional<std::uint64_t> numberHeld(const StationField &field, QByteArrayView chip);

// A number held by one of `fields` (the first found), and which field.
struct HeldNumber {
    std::size_t field = 0;
    std::uint64_t value = 0;
};
std::optional<HeldNumber> firstNumberHeld(const std::vector<StationField> &fields, QByteArrayView chip);

// The blocks of the chip (8 bytes each) the numbered fields take, in order.
std::vector<std::int32_t> blocksOfNumberedFields(const std::vector<StationField> &fields);
