// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Where and how a number goes into each chip, from --serial:
//
//   FORMAT@ADDRESS:START[+STEP][,prefix=TEXT][,name=NAME]
//
//   decN  N ASCII decimal digits, zero-padded (N = 1..19)     dec8@0x10:1000
//   hexN  N ASCII hexadecimal digits, capitals (N = 1..16)    hex4@0x20:0x0A00+2
//   leN   N bytes of binary, least significant first (1..8)   le4@0:1
//   beN   N bytes of binary, most significant first (1..8)    be2@0x7E:500
//   bcdN  N bytes of packed BCD, most significant first (1..9) bcd3@0x40:1000
//   mac   a MAC-48 address, 6 bytes in network order          mac@0xFA:00-11-22-00-00-00
//
// ADDRESS, START and STEP are decimal, or hexadecimal after 0x; a MAC
// address is written as six pairs of hex digits joined by - or :. STEP
// (default 1) is added to the whole number, so a MAC address carries from
// one byte into the next, but never out of the vendor block its START is
// in (the 24 bits after the OUI). prefix= puts fixed ASCII text before the
// digits of dec and hex (dec6@0x10:1000,prefix=SN- writes SN-001000).
//
// A checksum of bytes of the chip, computed once every number is placed:
//
//   crc16@ADDRESS:FROM-TO  CRC-16/CCITT-FALSE, 2 bytes, big-endian
//   crc32@ADDRESS:FROM-TO  CRC-32 (as zip), 4 bytes, little-endian
//   sum8@ADDRESS:FROM-TO   the sum of the bytes, modulo 256, 1 byte
//
// FROM and TO (both included) must not take in the checksum's own bytes.
enum class SerialFormat { Decimal, Hex, LittleEndian, BigEndian, Bcd, Mac, Crc16, Crc32, Sum8 };

struct SerialField {
    SerialFormat format = SerialFormat::Decimal;
    int width = 0;            // digits (dec, hex) or bytes (le, be, bcd, mac, the checksums)
    int address = 0;          // of the field's first byte in the chip
    std::uint64_t start = 0;
    std::uint64_t step = 1;
    QString prefix;           // ASCII before the digits (dec, hex)
    QString name;             // in the log and the report; empty: the default
    int from = 0;             // a checksum: the first byte it covers
    int to = 0;               // and the last

    // A checksum takes no number of its own.
    bool isChecksum() const
    {
        return format == SerialFormat::Crc16 || format == SerialFormat::Crc32 || format == SerialFormat::Sum8;
    }
    // The bytes the field takes in the chip.
    int size() const { return static_cast<int>(prefix.size()) + width; }
    // The largest number the field's digits or bytes hold.
    std::uint64_t largest() const;
    // The last number the field may ever issue: largest(), and for a MAC
    // address the end of its START's vendor block.
    std::uint64_t highest() const;
    // The field's bytes for `value`, in chip order.
    QByteArray bytes(std::uint64_t value) const;
    // The number as written: the prefix and digits for dec and hex, the
    // address for mac, the bytes in chip order as hex pairs for the rest.
    QString text(std::uint64_t value) const;
    // "dec8", "mac", "crc16", ...
    QString formatName() const;
    // A checksum's value over `chip` (the whole chip's bytes, at least to `to`).
    std::uint64_t checksum(const std::uint8_t *chip) const;
};

// Reads a --serial FIELD; nothing with a reason when it does not parse or its
// START or STEP does not fit the field.
std::optional<SerialField> parseSerialField(const QString &text, ProductionProblem *error);

// A number as a FIELD writes START: a MAC address for mac, else decimal or
// 0x hexadecimal; nothing when it is not one or does not fit the field.
std::optional<std::uint64_t> parseSerialValue(const SerialField &field, const QString &text);

// A field as the command line gives it: with a number of its own, where
// that number is kept and the last it may reach.
struct ChipField {
    SerialField field;
    QString state;             // --serial-state; empty for a checksum
    std::uint64_t last = 0;    // --serial-end, else the field's highest()
};
