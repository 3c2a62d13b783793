// SPDX-License-Identifier: GPL-3.0-or-later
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
    QStringList suggestions;      // for a name that fits none: the names nearest to it
    // A part larger than any of its family here ("24LC1025"): the largest
    // that is ("24C512"); it then has no suggestions.
    QString largerThan;
};

// The chip of a name, in any letter case. A shared name without its
// organisation fits several chips and gives their names instead.
//
// Besides the catalogue's own names, the names printed on the chips are
// taken where the chip is the catalogue's in every respect that counts (its
// size, organisation and addressing): a maker's prefix and the family's
// letters ("AT24C02", "24LC256", "24AA02", "M24C02", "CAT24C16", "93LC46x16",
// "25LC640", "25AA040", "M95040"), revision, package, temperature and
// voltage letters ("AT24C02C", "25LC640A", "24LC256-I/P"), and the
// MicroWire organisation letters ("93LC46A" 8-bit, "93LC46B" 16-bit,
// "93AA66C" both: the organisation is asked for); see PartNames.h. A name
// that fits nothing gets the catalogue names within a small number of
// typing slips of it as suggestions.
ChipLookup findChipByName(const QString &name);
