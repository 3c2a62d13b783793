// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipParams.h"
#include "image/ImageFiles.h"
#include "ui/presenter/FileCommands.h"
#include "image/ImageBuffer.h"
#include "support/RecordingWindows.h"
#include "texts/Texts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A distinctive image with no 0xFF run, so that a restore, a fill and a
// load all show.
inline Image filePattern(int seed)
{
    Image image{};
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = std::uint8_t((i * 13 + seed + (i >> 8)) % 255);
    return image;
}

// The image after a successful load: 0xFF everywhere except `bytes` at `at`.
inline Image filledImage(int at, const QByteArray &bytes)
{
    Image image;
    image.fill(0xFF);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        image[std::size_t(at + i)] = std::uint8_t(bytes[i]);
    return image;
}

// The file unit over a patterned image, a chip of a given size and
// recording windows, with a temporary folder for the files.
struct FileFixture {
    QTemporaryDir dir;
    std::unique_ptr<ImageBuffer> image = std::make_unique<ImageBuffer>();
    ChipParams chip;
    RecordingWindows windows;
    FileCommands files{*image, chip, windows};
    const Image before = filePattern(1);

    explicit FileFixture(int bufferSize)
    {
        chip.BufferSize = bufferSize;
        image->BinCode = before;
        image->ShadowCode = filePattern(2);
    }

    // Writes `bytes` to `name` inside the folder (making subfolders) and
    // returns the full path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }
};

// What the windows see for each outcome of a load of `path`.
inline QStringList loadedLog(const QString &path)
{
    const QString panel = "[" + path + "]";
    return {"redraw", "status 3 " + panel, QStringLiteral("hint 文件名：") + panel};
}

inline QStringList openErrorLog(const QString &path)
{
    return {"error " + path + "\r" + Text(TextKey::SFileOpenError) + "\r" + Text(TextKey::SCheckFile), "redraw"};
}
