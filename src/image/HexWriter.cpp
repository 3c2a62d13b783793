// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/HexWriter.h"

#include <algorithm>

namespace {
constexpr int kRecordBytes = 16;
constexpr int kSegmentSize = 65536;

// The header casts keep only low bits, so `count` must fit in 0 to 255 and `address` in 0 to
// 65535.
void appendRecord(QByteArray &out, int address, int type, const std::uint8_t *bytes, int count)
{
    const std::uint8_t head[] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(address >> 8),
                                 static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(type)};
    int sum = 0;
    out += ':';
    for (std::uint8_t b : head) {
        sum += b;
        out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    }
    for (int i = 0; i < count; ++i) {
        sum += bytes[i];
        out += QByteArray::number(bytes[i], 16).rightJustified(2, '0').toUpper();
    }
    // Negating the sum makes all the record's bytes add up to 0 modulo 256: the end record's
    // header sums to 1, so its checksum is FF.
    out += QByteArray::number((-sum) & 0xFF, 16).rightJustified(2, '0').toUpper();
    out += '\n';
}
} // namespace

QByteArray intelHexText(const std::uint8_t *data, int size)
{
    QByteArray out;
    // A full record takes 11 characters around its 32 digits, and the LF; the two extra records
    // leave room for a short last one and the end record.
    out.reserve((size / kRecordBytes + 2) * (11 + 2 * kRecordBytes + 1));
    for (int offset = 0; offset < size; offset += kRecordBytes) {
        // 16 divides 65536, so `offset` lands exactly on each boundary and no record crosses one;
        // at 65536 the bytes are 00 01.
        if (offset > 0 && offset % kSegmentSize == 0) {
            const int upper = offset / kSegmentSize;
            const std::uint8_t bytes[] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
            appendRecord(out, 0, 0x04, bytes, 2);
        }
        appendRecord(out, offset % kSegmentSize, 0x00, data + offset, std::min(kRecordBytes, size - offset));
    }
    appendRecord(out, 0, 0x01, nullptr, 0);
    return out;
}
