// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipCatalogue.h"
#include "chips/ChipParams.h"

// Makes a catalogue row the current chip: its size, family, mode and (where
// the row gives one) address width.
void selectChip(ChipParams &chip, const ChipRow &row);
