// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/NumberHeld.h"

#include "link/Protocol.h"

#include <algorithm>

namespace {
// The value of `digits` in `base`; nothing when a character is not one of
// the digits the field writes.
std::optional<std::uint64_t> digitsValue(QByteArrayView digits, int base)
{
    using Wide = unsigned __int128;
    // 128 bits wide, so that a 64-bit value times 16 plus a digit cannot wrap before the range
    // check below sees it: decimal 18446744073709551616 (2^64) is refused, not read as 0.
    Wide value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * Wide(base) + Wide(digit);
        if (value > Wide{~std::uint64_t{0}})
            return std::nullopt;
    }
    return static_cast<std::uint64_t>(value);
}

// The number the field's bytes read as, whatever its range.
std::optional<std::uint64_t> readAs(const SerialField &field, QByteArrayView bytes)
{
    switch (field.format) {
    case SerialFormat::Decimal:
    case SerialFormat::Hex: {
        const QByteArray prefix = field.prefix.toLatin1();
        if (!bytes.startsWith(prefix))
            return std::nullopt;
        // The prefix test above also proves there are enough bytes for this slice.
        return digitsValue(bytes.sliced(prefix.size()), field.format == SerialFormat::Hex ? 16 : 10);
    }
    case SerialFormat::Bcd: {
        QByteArray digits;
        for (char c : bytes) {
            const auto byte = static_cast<std::uint8_t>(c);
            // The high half comes first, so the bytes 0x12 0x34 become "1234" and read as 1234.
            digits += char('0' + (byte >> 4));
            digits += char('0' + (byte & 0x0F));
        }
        // A half byte above 9 makes a character past '9': not a digit.
        return digitsValue(digits, 10);
    }
    case SerialFormat::LittleEndian:
    case SerialFormat::BigEndian:
    case SerialFormat::Mac: {
        const bool littleEndian = field.format == SerialFormat::LittleEndian;
        std::uint64_t value = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Bytes are taken from the most significant down, so little endian starts at the end:
            // 01 02 reads as 0x0201 (513) there, and as 0x0102 (258) in the other two formats.
            const auto byte = static_cast<std::uint8_t>(bytes[littleEndian ? bytes.size() - 1 - i : i]);
            value = (value << 8) | byte;
        }
        return value;
    }
    case SerialFormat::Crc16:
    case SerialFormat::Crc32:
    case SerialFormat::Sum8: return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

std::optional<std::uint64_t> numberHeld(const StationField &station, QByteArrayView chip)
{
    const SerialField &field = station.field;
    // The bounds come before the slice, which must lie inside the chip.
    if (!station.allocator || field.isChecksum() || field.address < 0 || field.address + field.size() > chip.size())
        return std::nullopt;
    const QByteArrayView bytes = chip.sliced(field.address, field.size());
    // Tested before reading, since a binary format would take blank bytes as a number: two of them
    // make 65535. An empty field ends here too, as all_of is true of no bytes.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<std::uint8_t>(c) == 0xFF; }))
        return std::nullopt;
    const std::optional<std::uint64_t> value = readAs(field, bytes);
    // The test against start comes first, so the unsigned subtraction cannot wrap. With start 100,
    // step 5 and last 200, 115 is held, but 117 is not (remainder 2). The step must not be zero.
    if (!value || *value < field.start || *value > station.last || (*value - field.start) % field.step != 0)
        return std::nullopt;
    return value;
}

std::optional<HeldNumber> firstNumberHeld(const std::vector<StationField> &fields, QByteArrayView chip)
{
    // The order of the fields decides when several hold a number; the index returned is a position
    // in this vector.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (const std::optional<std::uint64_t> value = numberHeld(fields[i], chip))
            return HeldNumber{i, *value};
    }
    return std::nullopt;
}

std::vector<std::int32_t> blocksOfNumberedFields(const std::vector<StationField> &fields)
{
    std::vector<std::int32_t> blocks;
    for (const StationField &station : fields) {
        // Without the size test, an empty field at address 9 would give first and last block 1 and
        // list a block it has no byte in.
        if (!station.allocator || station.field.isChecksum() || station.field.size() < 1)
            continue;
        const int first = station.field.address / kBlockSize;
        // The block of the field's last byte: with blocks of 8, address 6 and size 4 cover bytes 6
        // to 9, so blocks 0 and 1.
        const int last = (station.field.address + station.field.size() - 1) / kBlockSize;
        for (int block = first; block <= last; ++block)
            blocks.push_back(block);
    }
    // Fields can share a block, and unique drops only equal neighbours, so the sort must come
    // first.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}
