// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a file for the image loader, as Intel HEX, as raw
// binary and as whatever its first byte makes it.
//
// Input: byte 0 chooses the chip size (its low bits index the catalogue's
// distinct sizes); the rest is the file. A HEX load either refuses the file
// or gives an image whose defined addresses lie below the chip's size and
// whose every other byte is 0xFF; a file that loads with checksums checked
// loads the same with them let pass; it is refused as damaged exactly when
// the record reader finds a fault in it, unless a data byte beyond the chip
// stopped the load first. A binary load is the file's first bytes. Anything
// else aborts.

#include "chips/ChipCatalogue.h"
#include "image/FileFormatRule.h"
#include "image/HexRecords.h"
#include "image/ImageLoader.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <vector>

namespace {

std::vector<int> chipSizes()
{
    std::vector<int> sizes;
    for (const ChipRow &row : chipCatalogue())
        if (!row.isSeparator())
            sizes.push_back(row.BufferSize);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "image loader broke its promise: %s\n", what);
        std::abort();
    }
}

bool sameImage(const LoadedImage &a, const LoadedImage &b)
{
    return *a.bytes == *b.bytes && a.defined == b.defined && a.format == b.format && a.fileBytes == b.fileBytes;
}

bool sameResult(const LoadResult &a, const LoadResult &b)
{
    if (a.index() != b.index())
        return false;
    if (const auto *loaded = std::get_if<LoadedImage>(&a))
        return sameImage(*loaded, std::get<LoadedImage>(b));
    const LoadRefusal &x = std::get<LoadRefusal>(a);
    const LoadRefusal &y = std::get<LoadRefusal>(b);
    return x.kind == y.kind && x.fault == y.fault && x.address == y.address && x.reason == y.reason;
}


void checkHex(QByteArrayView file, int chipSize, const LoadResult &checked)
{
    if (const auto *loaded = std::get_if<LoadedImage>(&checked)) {
        require(loaded->format == ImageFormat::IntelHex, "HEX: the format asked for");
        require(loaded->fileBytes == file.size(), "HEX: the file's size");
        require(loaded->defined.size() == std::size_t(chipSize), "HEX: one entry for each chip address");
        require(loaded->fillsTheRest(), "HEX: 0xFF wherever the file gives no byte");
        // Letting wrong checksums pass loads no other bytes.
        const LoadResult lenient = loadImage(file, ImageFormat::IntelHex, chipSize, false);
        require(sameResult(checked, lenient), "HEX: the same image with checksums let pass");
    }

    QByteArray text = file.toByteArray();
    QBuffer buffer(&text);
    require(buffer.open(QIODevice::ReadOnly), "HEX: buffer opened");
    const std::optional<HexFault> fault = findHexFault(buffer, true);
    const auto *refused = std::get_if<LoadRefusal>(&checked);
    const bool damaged = refused && refused->kind == LoadRefusal::Damaged;
    const bool beyond = refused && refused->kind == LoadRefusal::BeyondChip;
    require(!refused || damaged || beyond, "HEX: bytes in memory are never unreadable");
    require(!beyond || refused->address >= chipSize, "HEX: refused for an address within the chip");
    require(damaged == (fault && !beyond), "HEX: damaged exactly when the reader finds a fault");
    require(!damaged || refused->fault == *fault, "HEX: the fault the reader finds");
}

void checkBinary(QByteArrayView file, int chipSize, const LoadResult &result)
{
    const auto *loaded = std::get_if<LoadedImage>(&result);
    require(loaded != nullptr, "binary: always loads");
    require(loaded->format == ImageFormat::Binary, "binary: the format asked for");
    require(loaded->fileBytes == file.size(), "binary: the file's size");
    require(loaded->defined.size() == std::size_t(chipSize) && loaded->definesWholeChip(),
            "binary: the whole chip defined");
    const qsizetype kept = std::min<qsizetype>(file.size(), chipSize);
    require(std::equal(file.begin(), file.begin() + kept, loaded->bytes->begin(),
                       [](char c, std::uint8_t b) { return std::uint8_t(c) == b; }),
            "binary: the file's first bytes");
    require(std::all_of(loaded->bytes->begin() + kept, loaded->bytes->end(),
                        [](std::uint8_t b) { return b == kFillValue; }),
            "binary: 0xFF after them");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::vector<int> sizes = chipSizes();
    if (size == 0)
        return 0;
    const int chipSize = sizes[(data[0] & 0x7F) % sizes.size()];
    const QByteArrayView file(data + 1, qsizetype(size - 1));

    const LoadResult hex = loadImage(file, ImageFormat::IntelHex, chipSize);
    checkHex(file, chipSize, hex);
    const LoadResult binary = loadImage(file, ImageFormat::Binary, chipSize);
    checkBinary(file, chipSize, binary);

    // Left to the content, the loader is one of the two.
    const LoadResult detected = loadImage(file, std::nullopt, chipSize);
    const bool asHex = detectImageFormat(file) == ImageFormat::IntelHex;
    require(asHex == (!file.isEmpty() && file.front() == ':'), "detection: HEX when the file begins with ':'");
    require(sameResult(detected, asHex ? hex : binary), "detection: the loader of the detected format");

    // The front ends' rule: well-formed HEX (checksums aside) is never
    // refused as damaged but for a checksum, and a name without a rule of
    // its own follows the bytes.
    const bool wellFormed = isWellFormedHex(file);
    const LoadResult lenient = loadImage(file, ImageFormat::IntelHex, chipSize, false);
    const auto *refused = std::get_if<LoadRefusal>(&lenient);
    require(!wellFormed || !refused || refused->kind != LoadRefusal::Damaged,
            "rule: well-formed HEX loads when checksums are not weighed");
    require(formatToLoad(QStringLiteral("data"), file) == (wellFormed ? ImageFormat::IntelHex : ImageFormat::Binary),
            "rule: a name without a rule follows the bytes");
    require(formatToLoad(QStringLiteral("data.bin"), file) == ImageFormat::Binary, "rule: .bin is binary");
    require(formatToLoad(QStringLiteral("data.eep"), file) == ImageFormat::IntelHex, "rule: .eep is HEX");
    return 0;
}
