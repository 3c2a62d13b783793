// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/HexRecords.h"


namespace {

// The colon, the count, the address, the type and the checksum.
constexpr int kShortestRecord = 11;
constexpr int kEndRecordType = 0x01;
constexpr int kLastRecordType = 0x05; // start linear address

// The records whose data is one value, and how many bytes it takes.
struct ValueRecord {
    int type;
    int bytes;
};

// Types 00 and 01 are left out, so valueBytes gives 0 for them; next() checks the end record's
// length itself.
constexpr ValueRecord kValueRecords[] = {
    {0x02, 2}, // extended segment address
    {0x03, 4}, // start segment address (CS:IP)
    {0x04, 2}, // extended linear address
    {0x05, 4}, // start linear address
};

// The bytes a record of `type` carries; 0 for a record of any length.
int valueBytes(int type)
{
    for (const ValueRecord &record : kValueRecords) {
        if (record.type == type)
            return record.bytes;
    }
    return 0;
}

bool isLineEnd(std::uint8_t c)
{
    return c == '\r' || c == '\n';
}

bool isHexDigit(std::uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

HexRecordReader::HexRecordReader(QIODevice &device, bool checkChecksums)
    : m_in(device), m_checkChecksums(checkChecksums)
{
}

// Starts from an empty fault so that no detail of an earlier one remains. Callers add the fields
// of their kind afterwards, so those must be set after this call. The expected length is 0 while
// the byte count has not been read.
HexRecordReader::Step HexRecordReader::fail(HexFault::Kind kind)
{
    m_fault = HexFault{};
    m_fault.kind = kind;
    m_fault.line = m_line;
    if (kind == HexFault::TooShort || kind == HexFault::TooLong || kind == HexFault::CutByEnd) {
        m_fault.length = m_column;
        m_fault.expected = m_expected;
    }
    return Step::Fault;
}

// Reads two digits, high one first: "3A" gives 3 * 16 + 10 = 58. The byte is also added to m_sum.
// When it returns false the fault is already recorded, and the caller only has to return
// Step::Fault.
bool HexRecordReader::readByte(int &value)
{
    value = 0;
    for (int digit = 0; digit < 2; ++digit) {
        // Tested before reading, because read() gives 0x1A at the end, which would be reported as
        // a bad digit.
        if (m_in.atEnd()) {
            fail(HexFault::CutByEnd);
            return false;
        }
        const std::uint8_t c = m_in.read();
        if (isLineEnd(c)) {
            fail(HexFault::TooShort);
            return false;
        }
        ++m_column;
        if (!isHexDigit(c)) {
            fail(HexFault::NotHexDigit);
            m_fault.column = m_column;
            m_fault.character = c;
            return false;
        }
        value = value * 16 + HexCharValue(static_cast<char>(c));
    }
    m_sum += value;
    return true;
}

// Consumes the line end, which may be CR, LF or CR LF. The end of the input counts as one, so the
// last record needs none.
bool HexRecordReader::atLineEnd()
{
    if (m_in.atEnd())
        return true;
    const std::uint8_t c = m_in.read();
    if (c == '\r') {
        // A line feed left behind would be taken for the first character of the next record and
        // reported as a missing colon.
        m_in.skip('\n');
        return true;
    }
    if (c == '\n')
        return true;
    // The record goes on: its whole length is counted for the message.
    ++m_column;
    while (!m_in.atEnd() && !isLineEnd(m_in.read()))
        ++m_column;
    return false;
}

HexRecordReader::Step HexRecordReader::next()
{
    m_column = 0;
    m_expected = 0;
    m_sum = 0;
    if (m_in.atEnd())
        return fail(HexFault::NoEndRecord);
    const std::uint8_t first = m_in.read();
    m_column = 1;
    if (first != ':') {
        fail(HexFault::NoColon);
        m_fault.column = 1;
        m_fault.character = first;
        return Step::Fault;
    }

    int count = 0;
    if (!readByte(count))
        return Step::Fault;
    // The length in characters: a count of 16 makes 11 + 32 = 43.
    m_expected = kShortestRecord + 2 * count;
    int high = 0;
    int low = 0;
    int type = 0;
    if (!readByte(high) || !readByte(low) || !readByte(type))
        return Step::Fault;
    for (int i = 0; i < count; ++i) {
        int byte = 0;
        if (!readByte(byte))
            return Step::Fault;
        // The count comes from a single byte, so the index is at most 254.
        m_record.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(byte);
    }
    // Taken before the checksum is read, since readByte adds that byte to m_sum as well.
    const int sum = m_sum & 0xFF;
    int checksum = 0;
    if (!readByte(checksum))
        return Step::Fault;
    // Tested ahead of the checksum: on an overlong line the byte read as checksum need not be the
    // real one.
    if (!atLineEnd())
        return fail(HexFault::TooLong);
    // The sum of the whole record must be 0 modulo 256. For ":00000001FF" the sum is 1 and the
    // checksum 255, together 256.
    if (m_checkChecksums && ((sum + checksum) & 0xFF) != 0) {
        fail(HexFault::Checksum);
        m_fault.checksum = checksum;
        m_fault.sum = sum;
        return Step::Fault;
    }
    // A record intact in itself that Intel HEX has no meaning for.
    if (type > kLastRecordType) {
        fail(HexFault::UnknownType);
        m_fault.type = type;
        return Step::Fault;
    }
    if (type == kEndRecordType && count != 0) {
        fail(HexFault::EndWithData);
        m_fault.count = count;
        return Step::Fault;
    }
    if (const int wanted = valueBytes(type); wanted != 0 && count != wanted) {
        fail(HexFault::ValueLength);
        m_fault.type = type;
        m_fault.count = count;
        m_fault.wanted = wanted;
        return Step::Fault;
    }

    // The line number moves on only after an intact record, so a fault carries the number of the
    // line it is in.
    m_record.line = m_line++;
    m_record.count = count;
    m_record.offset = high * 256 + low;
    m_record.type = type;
    return type == kEndRecordType ? Step::End : Step::Record;
}

std::optional<HexFault> findHexFault(QIODevice &device, bool checkChecksums)
{
    HexRecordReader reader(device, checkChecksums);
    for (;;) {
        switch (reader.next()) {
        case HexRecordReader::Step::Record:
            break;
        case HexRecordReader::Step::End:
            return std::nullopt;
        case HexRecordReader::Step::Fault:
            // The stream acts as ended after a failed read, which next() reports as a fault of the
            // text. No fault is returned then, so an empty result does not prove that the input
            // was read to its end record.
            if (reader.readFailed())
                return std::nullopt;
            return reader.fault();
        }
    }
}

// Since 0 is also the answer for a character that is no digit, readByte tests isHexDigit before
// calling this.
std::uint8_t HexCharValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}
