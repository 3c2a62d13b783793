#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Where and how a serial number goes into each chip, from --serial:
//
//   FORMAT@ADDRESS:START[+STEP]
//
//   decN  N ASCII decimal digits, zero-padded (N = 1..19)     dec8@0x10:1000
//   hexN  N ASCII hexadecimal digits, capitals (N = 1..16)    hex4@0x20:0x0A00+2
//   leN   N bytes of binary, least significant first (1..8)   le4@0:1
//   beN   N bytes of binary, most significant first (1..8)    be2@0x7E:500
//   mac   a MAC-48 address, 6 bytes in network order          mac@0xFA:00-11-22-00-00-00
//
// ADDRESS, START and STEP are decimal, or hexadecimal after 0x; a MAC
// address is written as six pairs of hex digits joined by - or :. STEP
// (default 1) is added to the whole number, so a MAC address carries from
// one byte into the next.
enum class SerialFormat { Decimal, Hex, LittleEndian, BigEndian, Mac };

struct SerialField {
    SerialFormat format = SerialFormat::Decimal;
    int width = 0;            // digits (dec, hex) or bytes (le, be, mac)
    int address = 0;          // of the field's first byte in the chip
    std::uint64_t start = 0;
    std::uint64_t step = 1;

    // The bytes the field takes in the chip.
    int size() const { return width; }
    // The largest number the field holds.
    std::uint64_t largest() const;
    // The field's bytes for `value`, in chip order.
    QByteArray bytes(std::uint64_t value) const;
    // The number as written: the digits for dec and hex, the address for
    // mac, the bytes in chip order as hex pairs for le and be.
    QString text(std::uint64_t value) const;
};

// Reads a --serial FIELD; nothing with a reason when it does not parse or its
// START or STEP does not fit the field.
std::optional<SerialField> parseSerialField(const QString &text, QString *error);

// A number as a FIELD writes START: a MAC address for mac, else decimal or
// 0x hexadecimal; nothing when it is not one or does not fit the field.
std::optional<std::uint64_t> parseSerialValue(const SerialField &field, const QString &text);
