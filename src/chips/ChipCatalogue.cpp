#include "chips/ChipCatalogue.h"

#include <array>
#include <cstring>

namespace {

constexpr int KEEP = -1;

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
