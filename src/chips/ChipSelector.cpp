// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/ChipSelector.h"

// Copies a row's values into the chip and keeps a pointer to it, so the row must outlive the chip.
void selectChip(ChipParams &chip, const ChipRow &row)
{
    chip.BufferSize = row.BufferSize;
    chip.ChipType = row.ChipType;
    chip.ChipMode = row.ChipMode;
    chip.row = &row;
    if (row.AddrBits >= 0)
        chip.AddrBits = static_cast<std::uint8_t>(row.AddrBits);
}
