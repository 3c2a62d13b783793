// The file unit: the open and save commands, the choice of loader, the
// binary loader and the binary writer.

#include "image/FileFun.h"

#include "image/FileNames.h"
#include "image/HexWriter.h"
#include "image/ImageLoader.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <variant>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// True when the path names (after links) a character device or a named
// pipe: such a target is written into, never replaced by a regular file.
bool isStreamTarget(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
#else
    Q_UNUSED(path);
    return false;
#endif
}

// Writes all of `data` to an open device, throwing SaveError on a failure.
void writeAll(QFileDevice &file, const char *data, qint64 size)
{
    qint64 left = size;
    // A full disk or a file-size limit shows as a short write first; only
    // the next write reports the error.
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0)
            throw SaveError(file.errorString());
        data += written;
        left -= written;
    }
}

} // namespace

bool isHexFile(const QString &path)
{
    return fileExtension(path).toLower() == u".hex";
}

QString withFullStop(const QString &description)
{
    const bool ends = description.endsWith(u'.') || description.endsWith(u'。');
    return ends ? description : description + u'.';
}

SaveError::SaveError(const QString &description)
    : std::runtime_error(withFullStop(description).toStdString()), m_description(withFullStop(description))
{
}

FileFun::FileFun(ImageBuffer &image, const ChipParams &chip, WindowServices &windows)
    : m_image(image), m_chip(chip), m_windows(windows)
{
}

void FileFun::N1Click()
{
    if (const auto path = m_windows.chooseFileToOpen())
        OpenCodeFile(*path);
}

void FileFun::N15Click()
{
    if (const auto path = m_windows.chooseFileToSave())
        SaveCodeFile(*path);
}

void FileFun::OpenCodeFile(const QString &path)
{
    if (isHexFile(path))
        LoadHexFile(path);
    else
        LoadBinFile(path);
}

void FileFun::LoadBinFile(const QString &path)
{
    m_image.CopyCode(1);
    const LoadResult result = loadImageFile(path, ImageFormat::Binary, usedSize());
    if (const auto *loaded = std::get_if<LoadedImage>(&result)) {
        m_image.BinCode = *loaded->bytes;
        showLoaded(path);
    } else {
        // A binary file is never refused for what it holds, only when it
        // cannot be read.
        reportOpenError(path);
    }
}

void FileFun::SaveCodeFile(const QString &path)
{
    SaveBinFile(path);
}

void FileFun::SaveBinFile(const QString &path)
{
    saveFileAtomically(path, reinterpret_cast<const char *>(m_image.BinCode.data()), usedSize());
}

void saveFileAtomically(const QString &path, const char *data, qint64 size)
{
    if (isStreamTarget(path)) {
        // A device or a pipe has no contents to keep: the bytes go into it
        // as they are; it is never created, so it cannot vanish and come
        // back as a regular file.
        QFile stream(path);
        if (!stream.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
            throw SaveError(stream.errorString());
        writeAll(stream, data, size);
        return;
    }
    // Written to a temporary file that replaces the target only on commit;
    // on any failure the temporary file is discarded with `file`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SaveError(file.errorString());
    writeAll(file, data, size);
    if (!file.commit())
        throw SaveError(file.errorString());
}

void saveChipData(const QString &path, const std::uint8_t *data, int size)
{
    if (isHexFile(path)) {
        const QByteArray text = intelHexText(data, size);
        saveFileAtomically(path, text.constData(), text.size());
    } else {
        saveFileAtomically(path, reinterpret_cast<const char *>(data), size);
    }
}

int FileFun::usedSize() const
{
    return std::clamp(m_chip.BufferSize, 0, kImageSize);
}

QString FileFun::fileMessage(const QString &path, std::initializer_list<TextKey> lines) const
{
    QString message = path;
    for (const TextKey key : lines)
        message += u'\r' + Text(key, m_language);
    return message;
}

void FileFun::showLoaded(const QString &path)
{
    const QString panel = u'[' + path + u']';
    m_windows.redrawGrid();
    m_windows.setStatusText(StatusPanel::FileName, panel);
    // The hint's prefix is fixed, not a text of the table.
    m_windows.setStatusHint(QStringLiteral("文件名：") + panel);
}

void FileFun::reportOpenError(const QString &path)
{
    m_windows.showError(fileMessage(path, {TextKey::SFileOpenError, TextKey::SCheckFile}));
    restoreAndRedraw();
}

void FileFun::restoreAndRedraw()
{
    m_image.CopyCode(0);
    m_windows.redrawGrid();
}
