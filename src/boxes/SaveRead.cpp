// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/SaveRead.h"

#include "boxes/BoxRun.h"
#include "image/FileFormatRule.h"
#include "image/HexWriter.h"

namespace {
// The chip's bytes to standard output; SaveError when they do not all go.
void writeStream(std::FILE *to, const QByteArray &bytes)
{
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to)
            != static_cast<std::size_t>(bytes.size())
        || std::fflush(to) != 0)
        throw SaveError(QStringLiteral("standard output cannot take the data"));
}
} // namespace

QString saveRead(BoxRun &box, const QString &path, std::optional<bool> hexFormat, std::FILE *out,
                 const PipeReaderWait &wait)
{
    Programmer &programmer = box.programmer();
    const std::uint8_t *data = programmer.image().BinCode.data();
    const int size = programmer.chip().BufferSize;
    const bool standardOutput = path == QLatin1String("-");
    const bool hex = hexFormat.value_or(!standardOutput && imageFormatForName(path) == ImageFormat::IntelHex);
    const QByteArray bytes = hex
                                 ? intelHexText(data, size)
                                 : QByteArray(reinterpret_cast<const char *>(data), size);
    try {
        if (standardOutput)
            writeStream(out, bytes);
        else
            saveFileAtomically(path, bytes.constData(), bytes.size(), wait);
        box.report().file = path;
        box.report().fileSize = bytes.size();
    } catch (const SaveError &failure) {
        // The run failed: its report holds no counts or digests of a file
        // that was not written.
        BoxReport &report = box.report();
        report.result = BoxResult::Error;
        report.status = std::max(report.status, ExitStatus::Usage);
        report.reason = QStringLiteral("file-not-written");
        report.bytes = 0;
        report.crc32.reset();
        report.sha256.clear();
        return failure.description();
    }
    return {};
}
