// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Which device a port name of the program ("COM1" .. "COM8") opens.
//
// On Windows the names are the system's own port names. Elsewhere:
// 1. the settings file (QSettings, INI format, user scope, named after the
//    program's registry section) may name a device for COMn in group
//    `Ports`, key `COMn`, for example `Ports/COM1=/dev/ttyUSB0`;
// 2. without an entry, COMn is the n-th plugged-in USB serial adapter:
//    /dev/ttyUSB* in number order, then /dev/ttyACM* in number order;
// 3. without such an adapter there is no device, and the port cannot open.
// A name that is not of the form COMn is a device path: a path with a slash
// is taken as typed, relative to the current folder when it does not start
// with one (t1/box); a bare name (ttyUSB0) is a device in /dev.

// The device path a name other than COMn stands for, by the rule above.
QString devicePathOf(const QString &name);

// The rule itself: `configured` is the settings entry for the name (empty
// when there is none), `usbDevices` the adapters in order.
QString resolvePortDevice(const QString &portName, const QString &configured, const QStringList &usbDevices);

// The USB serial adapters among device names such as "ttyUSB1", "ttyACM0",
// "tty3" (the entries of /dev), as full paths in the order of the rule.
QStringList usbSerialDevices(const QStringList &deviceNames);

// The device for a port name on this system (settings and /dev read now);
// empty when there is none.
QString portDevice(const QString &portName);
