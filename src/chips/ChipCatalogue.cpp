// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/ChipCatalogue.h"

#include <array>
#include <cstring>

namespace {

// Any negative width makes selectChip leave AddrBits alone.
constexpr int KEEP = -1;

// The included list is expanded into one row per entry, in its own order, with the item name
// turned into a string. Separators get the null caption that isSeparator tests.
constexpr ChipRow kCatalogue[] = {
#define CHIP(group, item, caption, size, type, mode, bits, erase, reg, text) \
    {ChipGroup::group, #item, caption, size, type, mode, bits, erase, reg, text},
#define SEPARATOR(group, name) {ChipGroup::group, #name, nullptr, 0, 0, 0, KEEP, false, false, nullptr},
#include "chips/ChipCatalogue.inc"
#undef CHIP
#undef SEPARATOR
};

} // namespace

std::span<const ChipRow> chipCatalogue()
{
    return kCatalogue;
}

const ChipRow *findChip(const char *item)
{
    for (const ChipRow &row : kCatalogue) {
        if (!row.isSeparator() && std::strcmp(row.item, item) == 0)
            return &row;
    }
    return nullptr;
}

namespace {

// Which part of its family's menu a row sits in: the separators before it.
int menuPart(const ChipRow &target)
{
    int part = 0;
    for (const ChipRow &row : kCatalogue) {
        // Compared by address, so the row has to be an element of this table; a copy would match
        // nothing and get the count of all its group's separators.
        if (&row == &target)
            return part;
        if (row.group == target.group && row.isSeparator())
            ++part;
    }
    return part;
}

} // namespace

const ChipRow *smallestChipHolding(const ChipRow &current, std::int64_t size)
{
    const int ownPart = menuPart(current);
    const ChipRow *best = nullptr;
    for (const ChipRow &row : kCatalogue) {
        if (row.isSeparator() || row.group != current.group || row.BufferSize < size)
            continue;
        // Strictly smaller, so among equal sizes the earlier row stays unless the tie rule below
        // replaces it with one from the current chip's part.
        const bool smaller = !best || row.BufferSize < best->BufferSize;
        const bool sameSizeOwnPart =
            best && row.BufferSize == best->BufferSize && menuPart(*best) != ownPart && menuPart(row) == ownPart;
        if (smaller || sameSizeOwnPart)
            best = &row;
    }
    return best;
}
