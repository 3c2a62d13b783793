// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"
#include "image/HexRecords.h"

#include <QString>

// Why a HEX record was refused, in words a person can act on: "checksum is
// 1E, the record sums to E3 and needs 1D". The command line puts it after
// the file name and line ("file.hex:2: ..."), the window on a line of its
// own ("第 2 行：...").
QString hexFaultReason(const HexFault &fault, Language language);

// The line and the reason: "line 2: ..." / "第 2 行：...".
QString hexFaultLine(const HexFault &fault, Language language);
