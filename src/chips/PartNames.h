// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A name as printed on a chip, spelt the catalogue's way.
struct PartSpelling {
    QString name;          // the catalogue's spelling ("24LC256-I/P" -> "24C256"), or the name as typed
    bool refused = false;  // a maker's name that does not stand for the catalogue row of its number
    // A part of a known series larger than any chip of it in the catalogue:
    // the largest that is ("24LC1025" -> "24C512"); empty otherwise.
    QString largerThan;
};

// Reads a name as makers print it: [maker's prefix] series [family letters]
// number [letters after the number] [-package, temperature, voltage ...]
// [@package, as minipro writes it].
// The letters after the number are read by the table in PartNames.cpp:
// the catalogue's own (24C01A, 93C46x16), revisions and package letters
// that keep the chip's size, organisation and addressing (AT24C02C,
// 25LC640A), and the MicroWire organisation letters (93LC46A 8-bit, B
// 16-bit, C chosen by a pin: the organisation is asked for).
PartSpelling spellPartName(const QString &typed);
