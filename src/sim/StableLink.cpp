// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/StableLink.h"

#include "core/SystemError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Keeps a symbolic link at a chosen path: one function makes it under a temporary name and renames
// it into place, the other takes it away.
bool placeStableLink(const QString &target, const QString &linkPath, QString *error)
{
    const QFileInfo existing(linkPath);
    // exists() follows links, so a dangling link gives false here and goes on to be replaced.
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; left as it is").arg(linkPath);
        return false;
    }
    // Made beside it and renamed over it, so that the path never points nowhere.
    const QByteArray temporary = QFile::encodeName(linkPath + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid()));
    ::unlink(temporary.constData());
    // Both names are in one directory, hence on one file system, which rename() needs.
    if (::symlink(QFile::encodeName(target).constData(), temporary.constData()) != 0
        || std::rename(temporary.constData(), QFile::encodeName(linkPath).constData()) != 0) {
        *error = QStringLiteral("%1: %2").arg(linkPath, systemErrorText());
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

void removeStableLink(const QString &target, const QString &linkPath)
{
    const QFileInfo link(linkPath);
    // A link that by now points elsewhere stays.
    if (link.isSymLink() && link.symLinkTarget() == target)
        QFile::remove(linkPath);
}
