// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/OutputCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

OutputProblem problem(OutputProblem::Kind kind, const QString &folder = QString(), int error = 0)
{
    return {kind, folder, error};
}

// Why a new file cannot be made in the folder `dir` (the save makes its
// temporary file there and renames it over the target), or None.
OutputProblem folderProblem(const QString &dir)
{
    struct stat info {};
    if (::stat(native(dir).constData(), &info) != 0) {
        const int error = errno;
        return error == ENOENT ? problem(OutputProblem::FolderMissing, dir)
                               : problem(OutputProblem::FolderUnreachable, dir, error);
    }
    if (!S_ISDIR(info.st_mode))
        return problem(OutputProblem::NotFolder, dir);
    if (::access(native(dir).constData(), W_OK | X_OK) != 0) {
        const int error = errno;
        return problem(OutputProblem::FolderReadOnly, dir, error);
    }
    return {};
}

QString folderOf(const QString &path)
{
    const QString dir = QFileInfo(path).path();
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}
} // namespace

OutputProblem findOutputProblem(const QString &path)
{
    if (path.isEmpty())
        return problem(OutputProblem::NoName);
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0) {
        if (errno != ENOENT)
            return problem(OutputProblem::Refused, {}, errno);
        // Missing, or a link to something missing: the save makes the file
        // where the link points.
        const QFileInfo link(path);
        return folderProblem(folderOf(link.isSymLink() ? link.symLinkTarget() : path));
    }
    if (S_ISDIR(info.st_mode))
        return problem(OutputProblem::IsFolder);
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        // Written into as it is.
        if (::access(native(path).constData(), W_OK) != 0)
            return problem(OutputProblem::Refused, {}, errno);
        return {};
    }
    if (!S_ISREG(info.st_mode))
        return problem(OutputProblem::OddKind);
    // An existing file is replaced by a new one in its folder (the link's
    // target's folder for a link), and only when it may be written.
    if (::access(native(path).constData(), W_OK) != 0)
        return problem(OutputProblem::Refused, {}, errno);
    return folderProblem(folderOf(QFileInfo(path).canonicalFilePath()));
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(native(a).constData(), &first) == 0 && ::stat(native(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
