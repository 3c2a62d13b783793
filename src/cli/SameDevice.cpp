/*
 * Reduces each port name to one path for its device and looks for two names that reduce to the
 * same path. The ports are taken in the order given, and the first clash ends the search.
 */
#include "cli/SameDevice.h"

#include "serial/PortMapping.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

QString portIdentity(const QString &port)
{
    const QString device = portDevice(port);
    if (device.isEmpty())
        return {};
    const QFileInfo info(device);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a missing device is still
    // compared by its cleaned absolute path.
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
