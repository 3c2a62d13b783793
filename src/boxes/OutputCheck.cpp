#include "boxes/OutputCheck.h"

#include "cli/CliTexts.h"
#include "core/SystemError.h"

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

// Why a new file cannot be made in the folder `dir` (the save makes its
// temporary file there and renames it over the target), or empty.
QString folderProblem(const QString &dir)
{
    struct stat info {};
    if (::stat(native(dir).constData(), &info) != 0) {
        return errno == ENOENT ? cliText(CliText::OutputFolderMissing).arg(dir)
                               : cliText(CliText::OutputFolderUnreachable).arg(dir, systemErrorText(errno));
    }
    if (!S_ISDIR(info.st_mode))
        return cliText(CliText::OutputNotFolder).arg(dir);
    if (::access(native(dir).constData(), W_OK | X_OK) != 0)
        return cliText(CliText::OutputFolderReadOnly).arg(dir, systemErrorText(errno));
    return {};
}

QString folderOf(const QString &path)
{
    const QString dir = QFileInfo(path).path();
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}
} // namespace

QString outputProblem(const QString &path)
{
    if (path.isEmpty())
        return cliText(CliText::OutputNoName);
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0) {
        if (errno != ENOENT)
            return systemErrorText(errno);
        // Missing, or a link to something missing: the save makes the file
        // where the link points.
        const QFileInfo link(path);
        return folderProblem(folderOf(link.isSymLink() ? link.symLinkTarget() : path));
    }
    if (S_ISDIR(info.st_mode))
        return cliText(CliText::OutputIsFolder);
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        // Written into as it is.
        if (::access(native(path).constData(), W_OK) != 0)
            return systemErrorText(errno);
        return {};
    }
    if (!S_ISREG(info.st_mode))
        return cliText(CliText::OutputOddKind);
    // An existing file is replaced by a new one in its folder (the link's
    // target's folder for a link), and only when it may be written.
    if (::access(native(path).constData(), W_OK) != 0)
        return systemErrorText(errno);
    return folderProblem(folderOf(QFileInfo(path).canonicalFilePath()));
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(native(a).constData(), &first) == 0 && ::stat(native(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
