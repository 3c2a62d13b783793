// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

// The three family submenus, in menu order.
enum class ChipGroup { I2C, MicroWire1, ISP1 };

struct ChipGroupInfo {
    ChipGroup group;
    const char *name;    // menu item name
    const char *caption; // menu caption
};

inline constexpr ChipGroupInfo kChipGroups[] = {
    {ChipGroup::I2C, "I2C", "I2C"},
    {ChipGroup::MicroWire1, "MicroWire1", "MicroWire"},
    {ChipGroup::ISP1, "ISP1", "ISP"},
};

// One row of the catalogue, or a separator (caption is null) in the menu.
struct ChipRow {
    ChipGroup group;
    const char *item;      // menu item name; the handler is item + "Click"
    const char *caption;   // menu caption, repeated by the current-chip label
    std::int32_t BufferSize;
    std::uint8_t ChipType;
    std::uint8_t ChipMode;
    int AddrBits;          // -1: the selection leaves AddrBits as it is
    bool erase;            // the selection enables (true) or disables Erase
    bool reg;              // ... and the status-register command
    const char *sizeText;  // status text after the buffer-size label

    bool isSeparator() const { return caption == nullptr; }
};

// All menu entries of the three family submenus in order: 41 chips and the
// separators between them.
std::span<const ChipRow> chipCatalogue();

// The row of a chip item by name; null when there is none.
const ChipRow *findChip(const char *item);

// The smallest chip of `current`'s family that holds `size` bytes: among
// chips of equal size, one of `current`'s own part of the menu first. Null
// when no chip of the family is that large.
const ChipRow *smallestChipHolding(const ChipRow &current, std::int64_t size);
