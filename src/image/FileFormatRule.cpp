// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/FileFormatRule.h"

#include "image/FileNames.h"
#include "image/HexRecords.h"

#include <QBuffer>
#include <QByteArray>

#include <array>

namespace {

constexpr std::array<const char16_t *, 4> kHexExtensions{u".hex", u".ihx", u".ihex", u".eep"};

} // namespace

bool nameAsksForHex(const QString &path)
{
    const QString extension = fileExtension(path).toLower();
    for (const char16_t *hex : kHexExtensions) {
        // fileExtension keeps the dot, so the entries of the list have one too.
        if (extension == QStringView(hex))
            return true;
    }
    return false;
}

bool nameAsksForBinary(const QString &path)
{
    return fileExtension(path).toLower() == u".bin";
}

ImageFormat imageFormatForName(const QString &path)
{
    return nameAsksForHex(path) ? ImageFormat::IntelHex : ImageFormat::Binary;
}

bool isWellFormedHex(QByteArrayView bytes)
{
    // Wraps the caller's bytes without copying them; they must stay alive while the reader runs,
    // and the buffer is opened for reading only.
    QByteArray text = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    HexRecordReader reader(buffer, false);
    // Each Record step has consumed a line, and running out of input is a fault, so the loop ends.
    // Empty input is therefore not HEX.
    for (;;) {
        switch (reader.next()) {
        case HexRecordReader::Step::Record:
            break;
        case HexRecordReader::Step::End:
            // Whatever follows the end record is not looked at.
            return true;
        case HexRecordReader::Step::Fault:
            return false;
        }
    }
}

ImageFormat formatToLoad(const QString &path, QByteArrayView bytes, std::optional<ImageFormat> forced)
{
    if (forced)
        return *forced;
    if (nameAsksForBinary(path))
        return ImageFormat::Binary;
    if (isWellFormedHex(bytes) || nameAsksForHex(path))
        return ImageFormat::IntelHex;
    return ImageFormat::Binary;
}

ImageFormat formatToReadAs(const QString &path, QByteArrayView firstBytes, std::optional<ImageFormat> forced)
{
    if (forced)
        return *forced;
    if (nameAsksForBinary(path))
        return ImageFormat::Binary;
    // A record must start with a colon, so without one and without a HEX name formatToLoad can
    // only answer binary. A colon alone proves nothing: formatToLoad may still choose binary once
    // it has all the bytes.
    if (nameAsksForHex(path) || (!firstBytes.isEmpty() && firstBytes.front() == ':'))
        return ImageFormat::IntelHex;
    return ImageFormat::Binary;
}
