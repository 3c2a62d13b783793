// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

// Intel HEX output: data records of 16 bytes (the last one shorter), an
// extended linear address record (type 04) before each 64 KiB beyond the
// first, and the end record. Upper-case digits, each record ending in LF.
QByteArray intelHexText(const std::uint8_t *data, int size);
