// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/FileKind.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

FileKind fileKindOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat facts {};
    // A failure of any kind counts as missing, including a link whose target is gone or a folder
    // on the way that may not be searched.
    if (::stat(QFile::encodeName(path).constData(), &facts) != 0)
        return FileKind::Missing;
    // The mask drops the permission bits: octal 100644 becomes 100000, which is S_IFREG.
    switch (facts.st_mode & S_IFMT) {
    case S_IFREG: return FileKind::Regular;
    case S_IFDIR: return FileKind::Folder;
    case S_IFIFO: return FileKind::NamedPipe;
    case S_IFCHR: return FileKind::CharacterDevice;
    case S_IFBLK: return FileKind::BlockDevice;
    case S_IFSOCK: return FileKind::Socket;
    default: return FileKind::Other;
    }
#else
    // Here pipes, devices and sockets are not told apart; what is neither folder nor file is
    // Other.
    const QFileInfo info(path);
    if (!info.exists())
        return FileKind::Missing;
    if (info.isDir())
        return FileKind::Folder;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
#endif
}
