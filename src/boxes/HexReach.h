// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipCatalogue.h"

#include <QByteArrayView>

#include <optional>

// How far the data of an Intel HEX file refused as going past `chip`
// reaches: its end (one past its last address), whether no chip at all
// holds it, and else the smallest chip of the same family that does (none:
// no chip of the family). Nothing when the file does not load as far as
// that (a damaged record further on).
struct HexReach {
    qint64 end = 0;
    bool pastEveryChip = false;
    const ChipRow *larger = nullptr;
};
std::optional<HexReach> hexReach(const ChipRow &chip, QByteArrayView hexText, bool checkChecksums);
