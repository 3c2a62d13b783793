#pragma once

#include "chips/ChipCatalogue.h"
#include "chips/ChipParams.h"
#include "core/WindowServices.h"

// Makes a catalogue row the current chip: sets the chip parameters, redraws
// the grid, shows the size, offers or withdraws Erase and the register
// command, and names the chip on the toolbar label.
class ChipSelector {
public:
    ChipSelector(ChipParams &chip, WindowServices &windows);

    void select(const ChipRow &row);

    // One click handler per catalogue item (A24C01Click ... Cx5045Click).
#define CHIP(group, item, caption, size, type, mode, bits, erase, reg, text) void item##Click();
#define SEPARATOR(group, name)
#include "chips/ChipCatalogue.inc"
#undef CHIP
#undef SEPARATOR

private:
    ChipParams &m_chip;
    WindowServices &m_windows;
};
