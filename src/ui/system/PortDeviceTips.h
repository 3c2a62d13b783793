// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class MainMenu;
class QObject;

// The port list shows tooltips, and each port item names the device it
// opens (`device` of the port's name) in its status tip and tooltip, looked
// up whenever the list opens. Without `device` the items name none.
void namePortDevicesWhenShown(const MainMenu &menu, std::function<QString(const QString &portName)> device,
                              QObject *context);
