// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A value in upper-case hexadecimal, padded with zeros to `digits`: the
// form every address, byte and checksum is shown in ("00F0", "7F80").
inline QString upperHex(qint64 value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}
