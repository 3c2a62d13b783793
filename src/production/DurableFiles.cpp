// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/DurableFiles.h"

#include "core/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// As the kernel: a chain of more links than this does not end.
constexpr int kMostLinks = 40;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Why the file at `path` (its own status in `info`) is not one the program
// keeps for itself; none when it is.
ProductionProblem notOwnFile(const QString &path, const struct stat &info)
{
    // A link can only be seen here when the status came from lstat, or from a descriptor opened
    // with O_NOFOLLOW; stat would describe the link's target instead. The link is tested first so
    // that it gets a problem of its own, not the general one for anything that is no regular file.
    if (S_ISLNK(info.st_mode))
        return {ProductionProblemKind::StatePlantedLink, {path}};
    if (!S_ISREG(info.st_mode))
        return {ProductionProblemKind::StatePlantedOther, {path}};
    if (info.st_uid != ::geteuid())
        return {ProductionProblemKind::StatePlantedNotOurs, {path, QString::number(info.st_uid)}};
    return {};
}
} // namespace

bool writeWhole(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    // One write may take fewer bytes than asked: of 100 bytes 60 may go, and the next call then
    // starts at byte 60 with 40 left. An empty array returns true without a call.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool syncFolderOf(const QString &path)
{
    const int dir = ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    // close may change errno, so the value fsync left is kept across it for the caller.
    const int error = errno;
    ::close(dir);
    errno = error;
    return synced;
}

// The folder part of a path, as written (".." is the kernel's to follow:
// after a linked folder it is not the folder the name shows).
static QString folderPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/", where left(0) would give an empty
    // name.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString followedPath(const QString &path, ProductionProblem *problem)
{
    QString at = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    // Only the last part of the path is followed here; links among its folders are left to
    // realpath below. A name that lstat cannot find ends the loop without a problem, since the
    // file may yet have to be created.
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(encoded(at).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        // Forty links are followed; a name that is still a link after them is refused.
        if (links == kMostLinks) {
            *problem = {ProductionProblemKind::StateLinkLoop, {path}};
            return {};
        }
        QByteArray buffer(PATH_MAX, '\0');
        const ssize_t n = ::readlink(encoded(at).constData(), buffer.data(), static_cast<std::size_t>(buffer.size()));
        if (n <= 0) {
            *problem = systemProblem(systemErrorText());
            return {};
        }
        const QString target = QFile::decodeName(buffer.left(n));
        // A relative target counts from the folder that holds the link: /a/b pointing to ../c
        // becomes /a/../c, whose folder /a/.. realpath then resolves.
        at = target.startsWith(u'/') ? target : folderPart(at) + u'/' + target;
    }
    // The folder without links, so that its locks and temporary files are
    // the same whichever name reached it.
    char *folder = ::realpath(encoded(folderPart(at)).constData(), nullptr);
    if (!folder) {
        *problem = systemProblem(systemErrorText());
        return {};
    }
    const QString real = QFile::decodeName(folder);
    std::free(folder);
    return (real == QLatin1String("/") ? real : real + u'/') + at.mid(at.lastIndexOf(u'/') + 1);
}

ProductionProblem folderProblem(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct stat info {};
    if (::stat(encoded(folder).constData(), &info) != 0)
        return systemProblem(systemErrorText());
    // One of the two write bits is enough: 0775 & 0022 leaves 0020, so the folder is refused and
    // shown as "0775". A sticky bit does not excuse it, so 1777 is refused too.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {ProductionProblemKind::StateFolderOpen,
                {folder, QStringLiteral("%1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))}};
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return {ProductionProblemKind::StateFolderNotOurs, {folder, QString::number(info.st_uid)}};
    return {};
}

int openOwnFile(const QString &path, int flags, ProductionProblem *problem, bool create)
{
    const QByteArray name = encoded(path);
    for (;;) {
        // O_NONBLOCK keeps the open from hanging on a pipe with no other end, before fstat can
        // tell that it is no regular file.
        int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && !create) {
            *problem = {};
            return -1;
        }
        if (fd < 0 && errno == ENOENT) {
            // O_EXCL lets just one of several runs create the file; the others get EEXIST and go
            // round to open it as an existing file, with the same checks.
            fd = ::open(name.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST)
                continue; // made by another run in between: open that one
        }
        if (fd < 0) {
            // A link or a folder in the way says what it is; else the
            // system's words.
            const QString system = systemErrorText();
            *problem = {};
            struct stat info {};
            if (::lstat(name.constData(), &info) == 0)
                *problem = notOwnFile(path, info);
            if (problem->isNone())
                *problem = systemProblem(system);
            return -1;
        }
        // The status is taken from the open descriptor, not the name, so the file checked is the
        // file used even if the name is changed meanwhile.
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            *problem = systemProblem(systemErrorText());
        else
            *problem = notOwnFile(path, info);
        if (!problem->isNone()) {
            ::close(fd);
            return -1;
        }
        // Back to blocking reads and writes.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
}

ProductionProblem plantedTemporary(const QString &path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return {};
    return notOwnFile(path, info);
}

int createTemporary(const QString &path, ProductionProblem *problem)
{
    const QByteArray name = encoded(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0) {
        *problem = notOwnFile(path, info);
        if (!problem->isNone())
            return -1;
        // The leftover is removed rather than reused, so that none of its old bytes remain and the
        // exclusive create below can succeed.
        if (::unlink(name.constData()) != 0) {
            *problem = systemProblem(systemErrorText());
            return -1;
        }
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        struct stat now {};
        *problem = errno == EEXIST && ::lstat(name.constData(), &now) == 0 ? notOwnFile(path, now)
                                                                          : ProductionProblem();
        if (problem->isNone())
            *problem = systemProblem(systemErrorText());
    }
    return fd;
}
