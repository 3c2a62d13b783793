// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/CharStream.h"

#include <array>
#include <cstdint>
#include <optional>

class QIODevice;

// The first thing wrong in a damaged Intel HEX file: where, and why.
struct HexFault {
    enum Kind {
        NoColon,     // a line does not start with the record's ':'
        NoEndRecord, // the file ends before an end record (type 01)
        NotHexDigit, // a character of a record is not a hex digit
        TooShort,    // the line ends before the record's last character
        TooLong,     // characters follow the record's checksum on its line
        CutByEnd,    // the file ends inside a record
        Checksum,    // the checksum does not match the record's bytes
        UnknownType, // the record type is none of Intel HEX's 00 to 05
        EndWithData, // the end record carries data bytes
        ValueLength, // an address or start record does not carry its value's bytes (02, 04: 2; 03, 05: 4)
    };
    Kind kind = NoEndRecord;
    int line = 0;               // counted from 1; CR LF, LF and CR each end a line
    int column = 0;             // NotHexDigit: counted from 1, the colon is column 1
    std::uint8_t character = 0; // NoColon, NotHexDigit: the character found there
    int length = 0;             // TooShort, TooLong, CutByEnd: the record's characters, the colon included
    int expected = 0;           // the same three: what its byte count makes it, 0 when no count was read
    int checksum = 0;           // Checksum: the record's checksum byte
    int sum = 0;                // Checksum: its other bytes summed modulo 256
    int type = 0;               // UnknownType, ValueLength: the type found
    int count = 0;              // EndWithData, ValueLength: the record's byte count
    int wanted = 0;             // ValueLength: the bytes a record of its type carries

    bool operator==(const HexFault &) const = default;
};

// The value of one hexadecimal digit: 0-9, A-F and a-f give 0 to 15, every
// other character gives 0 without complaint.
std::uint8_t HexCharValue(char c);

// One checked record.
struct HexRecord {
    int line = 0;
    int count = 0;  // data bytes
    int offset = 0; // the 16-bit address field
    int type = 0;
    std::array<std::uint8_t, 255> data{};
};

// Reads the records of an Intel HEX file one at a time and checks each
// whole before handing it out: the colon first on its line (nothing is
// skipped before it), hex digits only (either letter case), as many
// characters as the byte count makes, then the line end (CR LF, LF or CR),
// and a checksum that brings the record's bytes to 0 modulo 256; then its
// type, one of 00 to 05, an end record without data and an address or
// start record with as many bytes as its value takes. The end record is
// checked the same way; what follows its line end is never read. An
// address record (02, 04) carries two bytes and a start record (03, 05)
// four, no more and no fewer.
class HexRecordReader {
public:
    enum class Step { Record, End, Fault };

    // `checkChecksums` false: a wrong checksum passes; its two characters
    // must still be hex digits.
    HexRecordReader(QIODevice &device, bool checkChecksums);

    // The next record (record()), the end record, or the first fault
    // (fault()). A failed read of the device shows as the end of the file;
    // readFailed() tells it apart.
    Step next();
    const HexRecord &record() const { return m_record; }
    const HexFault &fault() const { return m_fault; }
    bool readFailed() const { return m_in.failed(); }

private:
    // Reads one byte as two digits into `value`, adding it to the sum.
    bool readByte(int &value);
    Step fail(HexFault::Kind kind);
    // After the checksum: a line end, or the end of the file.
    bool atLineEnd();

    CharStream m_in;
    bool m_checkChecksums;
    int m_line = 1;
    int m_column = 0;    // characters of the current record read so far
    int m_expected = 0;  // what the current record's count makes it
    int m_sum = 0;
    HexRecord m_record;
    HexFault m_fault;
};

// The first fault of the file on `device`, read to its end record; nothing
// when every record passes, or when reading the device failed (the loader
// reports that on its own).
std::optional<HexFault> findHexFault(QIODevice &device, bool checkChecksums);
