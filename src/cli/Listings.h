// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipCatalogue.h"
#include "serial/PortDoctor.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <vector>

// The `chips` command: one line per chip of the catalogue, in menu order:
// the name for --chip, the family, the size in bytes, and the window's
// caption.
QString chipListing();

// The chips `chips PATTERN` lists, in menu order: all for an empty
// pattern; else those whose name, caption or family contains the pattern
// in any letter case (with * or ?, the name or the caption must match it
// as a wildcard pattern), and the chips a name as printed on a chip stands
// for ("24LC256"). Empty when none matches.
std::vector<const ChipRow *> listedChips(const QString &pattern);
// Those chips' lines.
QString chipListing(const std::vector<const ChipRow *> &chips);
// Those chips as one JSON array of objects: name, family, size (bytes),
// caption (the window's menu text), has_erase and has_register (whether the
// chip has those commands).
QJsonArray chipListingJson(const std::vector<const ChipRow *> &chips);

// The family as the documentation names it: I2C, MicroWire, SPI.
QString chipFamilyName(const ChipRow &row);

// The `ports` command: for COM1..COM8, or for the ports asked for (COMn
// names or device paths), the device each opens, whether it exists and is
// a serial device, whether this user may open it, whether another process
// holds it, and what to do about a problem. As text, or as a JSON array.
struct PortCheck {
    PortFacts facts;
    PortVerdict verdict;
};
std::vector<PortCheck> checkPorts(const QStringList &asked = {});
QString portListing(const std::vector<PortCheck> &checks);
QJsonArray portListingJson(const std::vector<PortCheck> &checks);
// The exit status of `ports`: PortFailed when a port asked for cannot be
// used, else Ok (COM1..COM8 without a device are no failure).
int portsStatus(const QStringList &asked, const std::vector<PortCheck> &checks);

QString portListing();
