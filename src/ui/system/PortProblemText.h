// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/PortDoctor.h"

#include <QString>

// The port doctor's findings in the window's language: one line naming the
// device and what keeps it from opening, with the fix where there is one.
QString failedOpenReason(const PortFacts &facts, const PortVerdict &verdict);

// The status tip and tooltip of a port item: the device it opens.
QString portItemTip(const QString &portName, const QString &device);
