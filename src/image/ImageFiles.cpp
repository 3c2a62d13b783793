// SPDX-License-Identifier: GPL-3.0-or-later
// Saving chip contents: atomically, into devices and pipes as they are,
// as raw binary or Intel HEX.

#include "image/ImageFiles.h"

#include "core/SystemError.h"

#include "image/FileFormatRule.h"
#include "image/HexWriter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>

#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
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

// Opens a named pipe for writing once a program reads it (see
// PipeReaderWait); -1 for any other path. Opening it the usual way would
// block until a reader comes, and no signal would end that wait.
int openPipeWhenRead(const QString &path, const PipeReaderWait &wait)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
        return -1;
    const QDeadlineTimer deadline(wait.timeoutMs);
    bool told = false;
    for (;;) {
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) // ENXIO: no reader yet
            throw SaveError(systemErrorText());
        if (!told && wait.waiting)
            wait.waiting();
        told = true;
        if (wait.stop && wait.stop())
            throw SaveError(QStringLiteral("the run was stopped while no program read the pipe"));
        if (deadline.hasExpired())
            throw SaveError(QStringLiteral("no program read the pipe within %1 s").arg(wait.timeoutMs / 1000));
        ::poll(nullptr, 0, 50); // a signal ends it early
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(wait);
    return -1;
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

QString withFullStop(const QString &description)
{
    const bool ends = description.endsWith(u'.') || description.endsWith(u'。');
    return ends ? description : description + u'.';
}

SaveError::SaveError(const QString &description)
    : std::runtime_error(withFullStop(description).toStdString()), m_description(withFullStop(description))
{
}

void saveFileAtomically(const QString &path, const char *data, qint64 size, const PipeReaderWait &wait)
{
    const int pipe = openPipeWhenRead(path, wait);
    if (pipe >= 0) {
        QFile stream;
        if (!stream.open(pipe, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(pipe);
            throw SaveError(stream.errorString());
        }
        writeAll(stream, data, size);
        return;
    }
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

void saveChipData(const QString &path, const std::uint8_t *data, int size, std::optional<ImageFormat> format,
                  const PipeReaderWait &wait)
{
    if (format.value_or(imageFormatForName(path)) == ImageFormat::IntelHex) {
        const QByteArray text = intelHexText(data, size);
        saveFileAtomically(path, text.constData(), text.size(), wait);
    } else {
        saveFileAtomically(path, reinterpret_cast<const char *>(data), size, wait);
    }
}
