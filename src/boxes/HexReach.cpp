// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/HexReach.h"

#include "image/ImageLoader.h"

namespace {
// The largest image any chip takes.
constexpr int kLargestChip = 65536;
} // namespace

std::optional<HexReach> hexReach(const ChipRow &chip, QByteArrayView hexText, bool checkChecksums)
{
    const std::optional<qint64> end = hexImageEnd(hexText, checkChecksums);
    if (!end || *end == 0)
        return std::nullopt;
    if (*end > kLargestChip)
        return HexReach{*end, true, nullptr};
    return HexReach{*end, false, smallestChipHolding(chip, *end)};
}
