// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/HexReach.h"

#include <QString>

// For an Intel HEX file refused because its data goes past `chip`: how far
// its data reaches and the smallest chip of the same family that holds it,
// "its data reaches 0x01FF: the smallest I2C chip that holds it is 24C04",
// or "... : no I2C chip holds it".
QString largerChipAdvice(const ChipRow &chip, const HexReach &reach);
