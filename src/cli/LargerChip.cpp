// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LargerChip.h"

#include "chips/ChipNames.h"
#include "cli/Listings.h"
#include "image/HexText.h"

QString largerChipAdvice(const ChipRow &chip, const HexReach &reach)
{
    const QString family = chipFamilyName(chip);
    if (reach.pastEveryChip)
        return QStringLiteral("its data reaches past 0xFFFF: no %1 chip holds it").arg(family);
    // reach.end is one past the last byte, so an end of 0x200 is shown as 0x01FF. Data past 0xFFFF
    // has been dealt with above, which is why four digits are enough.
    const QString address = QStringLiteral("0x") + upperHex(reach.end - 1, 4);
    const QString reached = QStringLiteral("its data reaches %1").arg(address);
    if (!reach.larger)
        return QStringLiteral("%1: no %2 chip holds it").arg(reached, family);
    return QStringLiteral("%1: the smallest %2 chip that holds it is %3").arg(reached, family, chipName(*reach.larger));
}
