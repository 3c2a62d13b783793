// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "image/ImageLoader.h"

// The line and the reason of a damaged Intel HEX file, as a compiler names
// a place: "firmware.hex:12: checksum is 1E, the record sums to 7A and
// needs 86".
QString hexFaultText(const QString &name, const HexFault &fault);

// Why the file named `name` was refused by the loader, for a chip of
// `chipSize` bytes: a damaged record with its line and reason, or the first
// address beyond the chip.
QString loadRefusalText(const QString &name, const LoadRefusal &refusal, int chipSize);

// HEX records that give an address two different bytes, in words: how
// many addresses, the first, its two bytes and their lines ("the file gives
// 2 addresses two different bytes: the first is 0x3FFE, ...").
QString hexOverlapText(const HexOverlap &overlap);

// Why the file named `name` could not be read: `reason` in plain words with
// the system's reason in brackets (see FileTexts.h).
QString unreadableText(const QString &name, const QString &reason);
