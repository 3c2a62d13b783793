// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/BoxReport.h"
#include "production/SerialAllocator.h"
#include "production/SerialField.h"
#include "production/SerialStore.h"
#include "image/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

// A field a station writes into every chip: its place and format and, for
// a numbered field, where its numbers come from and the last it may issue.
struct StationField {
    StationField() = default;
    StationField(SerialField f, SerialAllocator *a, std::uint64_t l, std::uint64_t w,
                 std::optional<NumberSpace> s = std::nullopt)
        : field(std::move(f)), allocator(a), last(l), warnBelow(w), space(std::move(s))
    {
    }

    SerialField field;
    SerialAllocator *allocator = nullptr; // none for a checksum
    std::uint64_t last = 0;
    std::uint64_t warnBelow = 0;          // warn once fewer numbers than this are left
    std::optional<NumberSpace> space;     // what it numbers, when a store takes its numbers with others'
};

// How many chips the numbered fields can still be given numbers for: the
// fewest left of any of them, per field too; none at all when a store
// cannot say (`refusal` says why) or when one field has none left.
struct FieldsLeft {
    std::uint64_t chips = 0;
    std::vector<std::uint64_t> perField; // for each field; a checksum: as many as any
    std::optional<SerialRefusal> refusal; // why `chips` is 0
};
FieldsLeft fieldsLeft(const std::vector<StationField> &fields);

// The numbers of a round: for each field, those its store gave (none for
// a checksum); nothing with the refusal when a store gives none. The
// numbers of the fields taken before a refusal are spent.
// With a `store` the numbered fields are taken from it together, all or
// none.
std::optional<std::vector<SerialRange>> takeFields(const std::vector<StationField> &fields, int chips,
                                                   SerialRefusal *refusal, SerialStore *store = nullptr);

// Writes the fields into `image` for the chip that gets the `index`th of
// each range: the numbers first, then the checksums over the bytes with
// them, in the order given. What the chip's report and log line say of them.
ChipSerial placeFields(const std::vector<StationField> &fields, const std::vector<SerialRange> &ranges, int index,
                       Image &image);

// 10 % of the numbers a field may issue from its start to its last.
std::uint64_t shiftOfNumbers(const SerialField &field, std::uint64_t last);

// The report of a box the round had no number for: it ran nothing;
// `message` says so in the front end's words.
BoxReport notRunReport(const BoxReport &before, const QString &message);
