/*
 * Reads a whole file or standard input into memory and judges a raw file's size against the
 * chip's. open() has to succeed before the bytes are used. judgeFileSize() shares no state with it
 * and returns a refusal, a warning or neither.
 */
#include "cli/InputFile.h"

#include "cli/CliTexts.h"
#include "cli/LoadRefusalText.h"
#include "image/ImageLoader.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool InputFile::open(const QString &given, QString *error)
{
    // Stored first, because isStandardInput() compares this member with "-" and decides how the
    // rest of open() runs.
    m_given = given;
    m_name = isStandardInput() ? QStringLiteral("standard input") : given;
    const auto refuse = [&](const QString &reason) {
        *error = unreadableText(m_name, reason);
        return false;
    };
    QFile source;
    if (isStandardInput()) {
        if (!source.open(stdin, QIODevice::ReadOnly))
            return refuse(source.errorString());
    } else {
        if (QFileInfo(given).isDir())
            return refuse(QStringLiteral("it is a folder"));
        source.setFileName(given);
        if (!source.open(QIODevice::ReadOnly))
            return refuse(source.errorString());
    }
    QString reason;
    if (!readImageBytes(source, &m_bytes, &reason))
        return refuse(reason);
    return true;
}

FileSizeVerdict judgeFileSize(const QString &name, qint64 fileBytes, qint64 chipBytes, bool allowLarger,
                              bool programs)
{
    // A negative size gets no verdict, just like an exact fit.
    if (fileBytes < 0 || fileBytes == chipBytes)
        return {};
    if (fileBytes > chipBytes) {
        if (!allowLarger)
            return {QStringLiteral("%1 holds %2 bytes, more than the chip's %3 (--allow-larger-file uses its "
                                   "first %3 bytes)")
                        .arg(name)
                        .arg(fileBytes)
                        .arg(chipBytes),
                    {}};
        return {{},
                cliText(CliText::FileLongerLeftOut)
                    .arg(fileBytes)
                    .arg(chipBytes)
                    .arg(fileBytes - 1)};
    }
    // The last number is the chip's last offset: 1000 bytes for a 1024-byte chip give 1000, 1024
    // and 1023, with offsets 1000 to 1023 left at 0xFF.
    return {{},
            cliText(programs ? CliText::FileShorterProgrammedFF : CliText::FileShorterComparedFF)
                .arg(fileBytes)
                .arg(chipBytes)
                .arg(chipBytes - 1)};
}
