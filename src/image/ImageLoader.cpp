// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ImageLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// What a record does, by its type (the reader ends at the end record, 01,
// and refuses the types past 05): data (00), an address base, or a start
// address.
enum class RecordKind { Data, BaseAddress, StartAddress };

struct RecordType {
    RecordKind kind;
    // For the two address records: what their value is multiplied by to
    // give the base address of the data records that follow.
    std::int64_t baseUnit = 0;
};

RecordType recordType(int type)
{
    switch (type) {
    case 0x02: // extended segment address: value x 16
        return {RecordKind::BaseAddress, 16};
    case 0x04: // extended linear address: value x 65536
        return {RecordKind::BaseAddress, 65536};
    case 0x03: // start segment address
    case 0x05: // start linear address
        return {RecordKind::StartAddress};
    default:
        return {RecordKind::Data};
    }
}

LoadRefusal refusal(LoadRefusal::Kind kind)
{
    LoadRefusal refused;
    refused.kind = kind;
    return refused;
}

// Stores the records into `image` until the end record or the first thing
// that refuses the file. Every record is checked whole before anything of
// it is stored. A segment or linear address record sets the base that every
// following data record's address is added to; the sum is checked against
// the chip like any address.
// Keeps which record gave each address its byte, and the first address a
// later record gives another byte.
class OverlapFinder {
public:
    explicit OverlapFinder(std::size_t size) : m_line(size, 0), m_counted(size, false) {}

    // Before `byte` from the record on `line` is stored at `at`, over
    // `stored`, which the file gave it already when `defined`.
    void storing(std::size_t at, bool defined, std::uint8_t stored, std::uint8_t byte, int line)
    {
        if (defined && stored != byte) {
            if (!m_overlap) {
                m_overlap = HexOverlap{};
                m_overlap->address = static_cast<qint64>(at);
                m_overlap->earlier = stored;
                m_overlap->later = byte;
                m_overlap->earlierLine = m_line[at];
                m_overlap->laterLine = line;
            }
            if (!m_counted[at]) {
                m_counted[at] = true;
                ++m_overlap->addresses;
            }
        }
        m_line[at] = line;
    }
    const std::optional<HexOverlap> &overlap() const { return m_overlap; }

private:
    std::vector<int> m_line;
    std::vector<bool> m_counted;
    std::optional<HexOverlap> m_overlap;
};

LoadResult readRecords(HexRecordReader &reader, LoadedImage image)
{
    const auto chipSize = static_cast<std::int64_t>(image.defined.size());
    std::int64_t base = 0;
    OverlapFinder overlaps(image.defined.size());
    for (;;) {
        switch (reader.next()) {
        case HexRecordReader::Step::End:
            image.overlap = overlaps.overlap();
            return image;
        case HexRecordReader::Step::Fault: {
            LoadRefusal damaged = refusal(LoadRefusal::Damaged);
            damaged.fault = reader.fault();
            return damaged;
        }
        case HexRecordReader::Step::Record:
            break;
        }
        const HexRecord &record = reader.record();
        const RecordType type = recordType(record.type);
        std::int64_t value = 0;
        for (int i = 0; i < record.count; ++i) {
            const std::uint8_t byte = record.data[static_cast<std::size_t>(i)];
            const std::int64_t address = base + record.offset + i;
            if (type.kind == RecordKind::Data) {
                if (address >= chipSize) {
                    LoadRefusal beyond = refusal(LoadRefusal::BeyondChip);
                    beyond.address = address;
                    return beyond;
                }
                const auto at = static_cast<std::size_t>(address);
                overlaps.storing(at, image.defined[at], (*image.bytes)[at], byte, record.line);
                (*image.bytes)[at] = byte;
                image.defined[at] = true;
            } else {
                value = value * 256 + byte; // two bytes: the record reader holds it to them
            }
        }
        if (type.kind == RecordKind::BaseAddress)
            base = value * type.baseUnit;
    }
}

LoadResult loadHex(QByteArrayView bytes, LoadedImage image, bool checkChecksums)
{
    // The reader takes a device; the buffer reads the caller's bytes where
    // they are, without a copy.
    QByteArray text = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    HexRecordReader reader(buffer, checkChecksums);
    return readRecords(reader, std::move(image));
}

} // namespace

ImageFormat detectImageFormat(QByteArrayView bytes)
{
    return !bytes.isEmpty() && bytes.front() == ':' ? ImageFormat::IntelHex : ImageFormat::Binary;
}

int LoadedImage::definedCount() const
{
    return static_cast<int>(std::count(defined.begin(), defined.end(), true));
}

bool LoadedImage::definesWholeChip() const
{
    return std::all_of(defined.begin(), defined.end(), [](bool given) { return given; });
}

bool LoadedImage::fillsTheRest() const
{
    for (std::size_t at = 0; at < bytes->size(); ++at) {
        const bool given = at < defined.size() && defined[at];
        if (!given && (*bytes)[at] != kFillValue)
            return false;
    }
    return true;
}

LoadResult loadImage(QByteArrayView bytes, std::optional<ImageFormat> format, int chipSize, bool checkChecksums)
{
    const int size = std::clamp(chipSize, 0, kImageSize);
    LoadedImage image;
    image.bytes = std::make_shared<Image>();
    image.bytes->fill(kFillValue);
    image.format = format.value_or(detectImageFormat(bytes));
    image.fileBytes = bytes.size();
    if (image.format == ImageFormat::IntelHex) {
        image.defined.assign(static_cast<std::size_t>(size), false);
        return loadHex(bytes, std::move(image), checkChecksums);
    }
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), size), image.bytes->begin());
    image.defined.assign(static_cast<std::size_t>(size), true);
    return image;
}

bool readBytesUpTo(QIODevice &device, QByteArray *bytes, qint64 limit, QString *reason)
{
    char chunk[65536];
    while (bytes->size() <= limit) {
        const qint64 wanted = std::min<qint64>(sizeof chunk, limit + 1 - bytes->size());
        const qint64 got = device.read(chunk, wanted);
        if (got < 0) {
            *reason = device.errorString();
            return false;
        }
        if (got == 0)
            return true;
        bytes->append(chunk, got);
    }
    return true;
}

bool readImageBytes(QIODevice &device, QByteArray *bytes, QString *reason)
{
    bytes->clear();
    if (!readBytesUpTo(device, bytes, kLargestImageFile, reason))
        return false;
    if (bytes->size() > kLargestImageFile) {
        *reason = QStringLiteral("it holds more than %1 MiB, more than any image of a chip")
                      .arg(kLargestImageFile / (1024 * 1024));
        return false;
    }
    return true;
}

qint64 largestImageInput(ImageFormat format, int chipSize)
{
    const qint64 chip = std::clamp(chipSize, 0, 65536);
    return format == ImageFormat::Binary ? chip : 16 * chip + 4096;
}

std::optional<qint64> hexImageEnd(QByteArrayView bytes, bool checkChecksums)
{
    const LoadResult whole = loadImage(bytes, ImageFormat::IntelHex, kImageSize, checkChecksums);
    if (const auto *refusal = std::get_if<LoadRefusal>(&whole)) {
        if (refusal->kind == LoadRefusal::BeyondChip)
            return qint64(kImageSize) + 1;
        return std::nullopt;
    }
    const std::vector<bool> &defined = std::get<LoadedImage>(whole).defined;
    const auto last = std::find(defined.rbegin(), defined.rend(), true);
    return qint64(defined.rend() - last);
}

std::optional<LoadRefusal> readImageFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    QString reason;
    if (!file.open(QIODevice::ReadOnly) || !readImageBytes(file, bytes, &reason)) {
        LoadRefusal unreadable = refusal(LoadRefusal::Unreadable);
        unreadable.reason = reason.isEmpty() ? file.errorString() : reason;
        return unreadable;
    }
    // Closed before the caller shows anything, so that the file can be
    // fixed or replaced meanwhile.
    return std::nullopt;
}

LoadResult loadImageFile(const QString &path, std::optional<ImageFormat> format, int chipSize, bool checkChecksums)
{
    QByteArray bytes;
    if (auto unreadable = readImageFile(path, &bytes))
        return *unreadable;
    return loadImage(bytes, format, chipSize, checkChecksums);
}
