// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/SameDevice.h"

#include "serial/PortMapping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

QString portIdentity(const QString &port)
{
    const QString device = portDevice(port);
    if (device.isEmpty())
        return {};
    const QFileInfo info(device);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString sameDeviceTwice(const QStringList &ports, const std::function<QString(const QString &)> &identity)
{
    QHash<QString, QString> seen; // device -> the first port that opens it
    for (const QString &port : ports) {
        const QString device = identity(port);
        if (device.isEmpty())
            continue;
        const auto earlier = seen.constFind(device);
        if (earlier != seen.constEnd())
            return QStringLiteral("--port %1 and --port %2 are the same device (%3): give each box once")
                .arg(*earlier, port, device);
        seen.insert(device, port);
    }
    return {};
}

namespace {
// Where a name leads: the file itself when it exists, else its folder's
// real path with the name in it.
QString whereNameLeads(const QString &name)
{
    const QFileInfo info(name);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + u'/' + info.fileName();
}
} // namespace

bool sameFileName(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return whereNameLeads(a) == whereNameLeads(b);
}
