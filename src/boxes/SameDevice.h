// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Two --port values that open one device (a link and its target, COMn and
// the path it maps to) would put two boxes' requests on one line: such a
// command line is refused before any box starts.

// The device a port opens, one name for all its spellings: the mapped
// device (COMn through the settings or the USB adapters, as the window maps
// it) with links followed and the path cleaned; empty when COMn maps to
// nothing.
QString portIdentity(const QString &port);

// Why the ports cannot run together (two of them open the same device), or
// empty. `identity` gives each port's device as portIdentity does; ports
// without one are left to fail when they open.
QString sameDeviceTwice(const QStringList &ports,
                        const std::function<QString(const QString &)> &identity = portIdentity);

// True when the two names are one file: the same existing file (the same
// device and inode, also through links and hard links), or, for a file
// that does not exist yet, the same path once made absolute, cleaned and
// with the links of its folder followed.
bool sameFileName(const QString &a, const QString &b);
