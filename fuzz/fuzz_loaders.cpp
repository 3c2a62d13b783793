// Arbitrary bytes as a file for the HEX loader and the binary loader.
//
// Input: byte 0 chooses the chip size (its low bits index the catalogue's
// distinct sizes) and the answer to the "open as binary?" question (bit 7);
// the rest is the file. After every load the image must be either what the
// file holds or exactly the image from before the load, and the shadow must
// hold the image from before. The HEX loader asks about a file only when
// the record reader finds a fault in it, never loads one that has a fault,
// and loads the same bytes with checksums let pass. Anything else aborts.

#include "chips/ChipCatalogue.h"
#include "image/FileFun.h"
#include "image/HexRecords.h"
#include "support/RecordingWindows.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
        std::fprintf(stderr, "file loader broke its promise: %s\n", what);
        std::abort();
    }
}

bool allFill(const Image &image, int from)
{
    return std::all_of(image.begin() + from, image.end(), [](std::uint8_t b) { return b == kFillValue; });
}

// Rewriting a file on a disk file system can wait for the disk on every
// close; memory-backed /dev/shm keeps each run in memory where it exists.
QString tempFolderTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
        ? shm + QStringLiteral("/zazovod-fuzz-XXXXXX")
        : QDir::tempPath() + QStringLiteral("/zazovod-fuzz-XXXXXX");
}

struct Harness {
    QTemporaryDir dir{tempFolderTemplate()};
    const QString path = dir.filePath("input");
    const std::vector<int> sizes = chipSizes();
    std::unique_ptr<ImageBuffer> image = std::make_unique<ImageBuffer>();
    std::unique_ptr<Image> raw = std::make_unique<Image>();
    std::array<std::unique_ptr<Image>, 2> patterns{std::make_unique<Image>(), std::make_unique<Image>()};
    const Image *before = nullptr;
    ChipParams chip;

    Harness()
    {
        for (std::size_t p = 0; p < patterns.size(); ++p)
            for (std::size_t i = 0; i < kImageSize; ++i)
                (*patterns[p])[i] = std::uint8_t(i * 131 + p * 7 + (i >> 9));
    }

    // A fresh image for each load, not the same one twice in a row, and a
    // shadow that differs from it.
    void prepare(std::size_t which)
    {
        before = patterns[which % patterns.size()].get();
        image->BinCode = *before;
        image->ShadowCode.fill(0x5A);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Harness h;
    if (size == 0)
        return 0;
    h.chip.BufferSize = h.sizes[(data[0] & 0x7F) % h.sizes.size()];
    const bool yes = (data[0] & 0x80) != 0;
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    {
        QFile file(h.path);
        require(file.open(QIODevice::WriteOnly) && file.write(content) == content.size(), "fuzz input written");
    }
    // What the binary loader must make of the file.
    h.raw->fill(kFillValue);
    std::copy_n(content.constData(), std::min<qsizetype>(content.size(), h.chip.BufferSize), h.raw->begin());

    {
        h.prepare(size);
        RecordingWindows windows;
        windows.answers = {yes};
        FileFun files(*h.image, h.chip, windows);
        files.LoadHexFile(h.path);
        const bool loaded = windows.status.count(StatusPanel::FileName) != 0;
        const bool asked = !windows.questions.empty();
        const bool refused = asked && !yes;
        require(h.image->ShadowCode == *h.before, "HEX: shadow holds the image from before");
        require(windows.errors.size() + refused + loaded == 1, "HEX: exactly one outcome");
        if (!loaded)
            require(h.image->BinCode == *h.before, "HEX: failed load restores the image");
        else if (asked)
            require(h.image->BinCode == *h.raw, "HEX: taken as binary on request");
        else
            require(allFill(h.image->BinCode, h.chip.BufferSize), "HEX: nothing stored beyond the chip");

        QByteArray text = content;
        QBuffer buffer(&text);
        require(buffer.open(QIODevice::ReadOnly), "HEX: buffer opened");
        // An address beyond the chip stops the load before a later fault.
        const bool fault = findHexFault(buffer, true).has_value();
        require(fault || !asked, "HEX: asked only about a file with a fault");
        require(!fault || asked || !windows.errors.empty(), "HEX: a file with a fault never loads");

        if (loaded && !asked) {
            // Letting wrong checksums pass loads no other bytes.
            const auto checked = std::make_unique<Image>(h.image->BinCode);
            h.prepare(size);
            RecordingWindows lenient;
            FileFun files(*h.image, h.chip, lenient);
            files.setHexChecksumsChecked(false);
            files.LoadHexFile(h.path);
            require(lenient.questions.empty() && lenient.errors.empty(), "HEX: loads with checksums let pass");
            require(h.image->BinCode == *checked, "HEX: the same bytes with checksums let pass");
        }
    }
    {
        h.prepare(size + 1);
        RecordingWindows windows;
        FileFun files(*h.image, h.chip, windows);
        files.LoadBinFile(h.path);
        require(windows.errors.empty() && windows.status.count(StatusPanel::FileName), "binary: loaded");
        require(h.image->BinCode == *h.raw, "binary: the file's bytes");
        require(h.image->ShadowCode == *h.before, "binary: shadow holds the image from before");
    }
    return 0;
}
