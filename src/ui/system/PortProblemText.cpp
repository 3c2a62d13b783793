// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/PortProblemText.h"

#include "texts/WindowTexts.h"

// Words the port doctor's verdict and a port item's tip in the window's language. The finding
// selects the text, and the facts fill in the device, user, group or holders.
QString failedOpenReason(const PortFacts &f, const PortVerdict &verdict)
{
    switch (verdict.finding) {
    case PortFinding::NoDevice: return Text(WindowText::PortNoDevice).arg(f.port, f.settingsFile);
    case PortFinding::Missing: return Text(WindowText::PortMissing).arg(f.device);
    case PortFinding::GroupMayNotUse: return Text(WindowText::PortGroupMayNot).arg(f.device, f.group);
    case PortFinding::NotInThisSession: return Text(WindowText::PortLogInAgain).arg(f.device, f.user, f.group);
    case PortFinding::NotInGroup: return Text(WindowText::PortJoinGroup).arg(f.device, f.user, f.group);
    case PortFinding::Busy: {
        QStringList holders = f.holders;
        // The lock's process stands in only when no holder was found: with no holders and a live
        // lock of process 1234, the text names 1234.
        if (f.lockAlive && f.lockPid > 0 && holders.isEmpty())
            holders << QString::number(f.lockPid);
        // With neither holders nor a usable lock the port is still reported busy, but by nobody
        // named.
        return holders.isEmpty() ? Text(WindowText::PortBusy).arg(f.device)
                                 : Text(WindowText::PortBusyBy).arg(f.device, holders.join(QStringLiteral(", ")));
    }
    case PortFinding::NotSerialDevice: return Text(WindowText::PortNotSerial).arg(f.device);
    // These findings have no text of their own and leave the switch for the general line below.
    // Without a default label, compilers can warn about an enumerator not handled here.
    case PortFinding::LineEchoes:
    case PortFinding::StaleLock:
    case PortFinding::PseudoTerminal:
    case PortFinding::AlsoOpen:
    case PortFinding::CanOpen: break;
    }
    // Nothing the doctor can see keeps it closed; the device at least is named.
    return Text(WindowText::PortCannotOpen).arg(f.device);
}

QString portItemTip(const QString &portName, const QString &device)
{
    return device.isEmpty() ? Text(WindowText::PortItemNoDevice).arg(portName)
                            : Text(WindowText::PortItemDevice).arg(portName, device);
}
