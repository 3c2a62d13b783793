// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortMapping.h"

#include "core/Identity.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {
// Turns a port name into the path of the device to open; on Windows the name passes through
// unchanged. portDevice gathers the settings entry and the adapters in /dev, and resolvePortDevice
// decides from those arguments. No result is kept between calls, so the adapter behind a COM
// number can change as others come and go.
const QString kDeviceDir = QStringLiteral("/dev");

// n of "COMn", or 0 for any other name.
int comNumber(const QString &portName)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"));
    const QRegularExpressionMatch match = com.match(portName);
    // A number too large for an int also gives 0, so such a name is treated as a plain device
    // name.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The names "<prefix><number>" among `names`, as paths, in number order.
QStringList numbered(const QStringList &names, const QString &prefix)
{
    const QRegularExpression pattern(QStringLiteral("^%1([0-9]+)$").arg(QRegularExpression::escape(prefix)));
    // The number leads the pair so that ttyUSB2 sorts before ttyUSB10, which sorting by name would
    // reverse.
    std::vector<std::pair<qulonglong, QString>> found;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            found.emplace_back(match.captured(1).toULongLong(), name);
    }
    std::sort(found.begin(), found.end());
    QStringList paths;
    for (const auto &entry : found)
        paths << kDeviceDir + QLatin1Char('/') + entry.second;
    return paths;
}

QString configuredDevice(const QString &portName)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsName));
    return settings.value(QStringLiteral("Ports/") + portName).toString();
}
} // namespace

QString devicePathOf(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    // The serial port library would put /dev/ in front of every name that
    // does not start with a slash, "t1/box" included.
    if (name.isEmpty() || name.startsWith(u'/'))
        return name;
    if (!name.contains(u'/'))
        return kDeviceDir + u'/' + name;
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
#endif
}

QString resolvePortDevice(const QString &portName, const QString &configured, const QStringList &usbDevices)
{
    const int n = comNumber(portName);
    if (n == 0)
        return devicePathOf(portName);
    // The entry wins even when its device is absent; nothing here checks that it exists.
    if (!configured.isEmpty())
        return configured;
    // With two adapters COM2 takes index 1, and COM3 gets an empty string.
    return n <= usbDevices.size() ? usbDevices[n - 1] : QString();
}

QStringList usbSerialDevices(const QStringList &deviceNames)
{
    // Gaps close up: with ttyUSB0, ttyUSB3 and ttyACM0 present, ttyACM0 is COM3.
    return numbered(deviceNames, QStringLiteral("ttyUSB")) + numbered(deviceNames, QStringLiteral("ttyACM"));
}

QString portDevice(const QString &portName)
{
#ifdef Q_OS_WIN
    return portName;
#else
    if (comNumber(portName) == 0)
        return devicePathOf(portName);
    // Device nodes are listed only with QDir::System.
    const QStringList devices = QDir(kDeviceDir).entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                                           QDir::System | QDir::Files);
    return resolvePortDevice(portName, configuredDevice(portName), usbSerialDevices(devices));
#endif
}
