#pragma once

#include "chips/ChipCatalogue.h"

#include <QString>
#include <QStringList>

// Short names of the catalogue's chips for typing: the menu caption before
// its dashes ("24C16", "25040"), followed by the organisation ("x8", "x16")
// where two rows share that name ("93C46x8", "93C46x16").
QString chipName(const ChipRow &row);

struct ChipLookup {
    const ChipRow *row = nullptr; // null when the name fits no chip
    QStringList candidates;       // for a name that fits several: their names
};

// The chip of a name, in any letter case. A shared name without its
// organisation fits several chips and gives their names instead.
ChipLookup findChipByName(const QString &name);
