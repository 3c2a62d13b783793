// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// What the window says about a port beyond its name: the device it opens,
// and why it could not be opened. The program answers both from its serial
// adapter and the port doctor; left empty, the window names no device.
struct PortDescriber {
    // The device an open of the port ("COM1") would use now; empty: none.
    std::function<QString(const QString &portName)> device;
    // One line naming the device and why it could not be opened.
    std::function<QString(const QString &portName)> whyNotOpened;
};
