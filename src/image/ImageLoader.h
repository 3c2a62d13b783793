// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Turns a file's bytes into an image, or into the reason it is refused.
// Nothing here shows a window or asks a question: each front end renders
// the outcome its own way.

#include "image/HexRecords.h"
#include "image/Image.h"

#include <QByteArrayView>
#include <QString>

class QIODevice;

#include <memory>
#include <optional>
#include <variant>
#include <vector>

enum class ImageFormat { IntelHex, Binary };

// Which format the bytes are: Intel HEX when the file begins with ':' (a HEX
// file, possibly damaged, which the HEX loader then judges record by record);
// raw binary otherwise, whatever the file's name says.
ImageFormat detectImageFormat(QByteArrayView bytes);

// HEX records that give an address a byte the file gave it already, with
// another value; the later record's byte is the one loaded. A record that
// repeats the same byte is no overlap.
struct HexOverlap {
    qint64 address = -1;      // the first such address, in the file's order
    std::uint8_t earlier = 0; // the byte an earlier record gave it
    std::uint8_t later = 0;   // the byte the later record gives it
    int earlierLine = 0;      // the lines of the two records, counted from 1
    int laterLine = 0;
    int addresses = 0;        // how many addresses are given different bytes
    bool operator==(const HexOverlap &) const = default;
};

struct LoadedImage {
    std::shared_ptr<Image> bytes;   // 64 KiB; 0xFF wherever the file gives no byte
    std::vector<bool> defined;      // chipSize entries: the addresses the file gives a byte
    ImageFormat format = ImageFormat::Binary;
    qint64 fileBytes = 0;           // the size of the file's bytes as given
    std::optional<HexOverlap> overlap; // Intel HEX: records that overwrite each other
    int definedCount() const;
    bool definesWholeChip() const;  // every one of the chipSize addresses
    // Every byte the file does not define holds the fill value, the bytes
    // past the chip included.
    bool fillsTheRest() const;
};

struct LoadRefusal {
    enum Kind { Damaged, BeyondChip, Unreadable };
    Kind kind = Unreadable;
    HexFault fault;       // Damaged: the first damaged record, its line and reason
    qint64 address = -1;  // BeyondChip: the first data address at or past the chip's size
    QString reason;       // Unreadable: the system's reason
};

using LoadResult = std::variant<LoadedImage, LoadRefusal>;

// Loads `bytes` for a chip of `chipSize` bytes (0..65536, a size outside
// that is held to it). `format` nothing: detectImageFormat.
//
// Binary: the first min(size, chipSize) bytes at address 0, and every chip
// address counts as defined (a binary image is the whole chip; a longer
// file is cut at chipSize and fileBytes tells how long it was).
//
// Intel HEX: every record checked (checkChecksums false lets a wrong record
// checksum pass, nothing else). Records are taken in order: a damaged one
// refuses the file as Damaged, a data byte at or past chipSize as
// BeyondChip with its address, whichever comes first. Segment (02) and
// linear (04) address records set the base of the data records after them;
// start addresses (03, 05) are skipped; a record of any other type, an
// end record that carries data, and an address or start record that does
// not carry 2 (02, 04) or 4 (03, 05) bytes are damaged. The end
// of the bytes or a 0x1A byte ends the file; nothing after the end record
// is read.
LoadResult loadImage(QByteArrayView bytes, std::optional<ImageFormat> format, int chipSize,
                     bool checkChecksums = true);

// The most bytes an image file is read to: far more than any file of a
// 64 KiB image holds, so that an endless device or a wrong file is refused
// rather than read until memory runs out.
inline constexpr qint64 kLargestImageFile = 64 * 1024 * 1024;

// Reads an open device to its end, at most kLargestImageFile bytes; false
// with the reason when a read fails or the device holds more.
bool readImageBytes(QIODevice &device, QByteArray *bytes, QString *reason);

// How many bytes a chip needs for a HEX file's data: one past its highest
// data address, 0 when it gives no data, more than kImageSize when its data
// lies past 64 KiB; nothing when the file is damaged.
std::optional<qint64> hexImageEnd(QByteArrayView bytes, bool checkChecksums = true);

// Reads the file whole, as loadImageFile does; the refusal (Unreadable) when
// it cannot be opened or read.
std::optional<LoadRefusal> readImageFile(const QString &path, QByteArray *bytes);

// Reads an open device on, appending to `bytes`, until they hold `limit`
// bytes and one more (so that an input longer than the limit shows) or the
// device ends; false with the reason when a read fails.
bool readBytesUpTo(QIODevice &device, QByteArray *bytes, qint64 limit, QString *reason);

// The most bytes an input for a chip of `chipSize` bytes can need: its raw
// bytes, or an Intel HEX text giving each byte in a record of its own (15
// characters with CR LF, rounded up to 16) and 4 KiB for address records,
// the end record and line ends around them.
qint64 largestImageInput(ImageFormat format, int chipSize);

// Reads the file whole and loads it as above; Unreadable with the system's
// reason (QFile::errorString) when it cannot be opened or read, or is a folder.
LoadResult loadImageFile(const QString &path, std::optional<ImageFormat> format, int chipSize,
                         bool checkChecksums = true);
