// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/Image.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the user typed to go to an address or to find bytes, and the search
// itself: all within the chip's size.

// An address typed in hex: "1A0", "0x1A0", "1A0h", spaces around allowed.
// Nothing when it is not hex.
std::optional<int> parseHexAddress(const QString &typed);

// Bytes typed in hex, two digits each, with or without spaces between them
// ("DE AD BE EF", "DEADBEEF"). Nothing when empty, not hex or a digit short.
std::optional<QByteArray> parseHexBytes(const QString &typed);

// The bytes of a text, one per character (Latin-1, as the grid shows them).
// Nothing when empty or a character has no byte of its own.
std::optional<QByteArray> textBytes(const QString &typed);

struct Found {
    int address;
    bool wrapped; // found only after going round from the start of the chip
};

// How bytes are compared: exactly, or with the letters of a text in either
// case (A-Z, and the Latin-1 letters À-Þ beside à-þ).
enum class LetterCase { Matched, Ignored };

// The first place at or after `from` where `bytes` lie wholly within the
// first `size` bytes of the image; from the start of the chip again when
// none follows (once round). Nothing when they are nowhere.
std::optional<Found> findBytes(const Image &image, int size, const QByteArray &bytes, int from,
                               LetterCase letters = LetterCase::Matched);
