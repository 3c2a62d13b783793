#include "ui/system/PortProblemText.h"

#include "texts/AddedTexts.h"

QString failedOpenReason(const PortFacts &f, const PortVerdict &verdict)
{
    const QString &problem = verdict.problem;
    if (problem == QLatin1String("no-device"))
        return Text(AddedText::PortNoDevice).arg(f.port, f.settingsFile);
    if (problem == QLatin1String("missing"))
        return Text(AddedText::PortMissing).arg(f.device);
    if (problem == QLatin1String("permission")) {
        if (!f.groupMayUse)
            return Text(AddedText::PortGroupMayNot).arg(f.device, f.group);
        if (f.inGroupListed && !f.inGroupNow)
            return Text(AddedText::PortLogInAgain).arg(f.device, f.user, f.group);
        return Text(AddedText::PortJoinGroup).arg(f.device, f.user, f.group);
    }
    if (problem == QLatin1String("busy")) {
        QStringList holders = f.holders;
        if (f.lockAlive && f.lockPid > 0 && holders.isEmpty())
            holders << QString::number(f.lockPid);
        return holders.isEmpty() ? Text(AddedText::PortBusy).arg(f.device)
                                 : Text(AddedText::PortBusyBy).arg(f.device, holders.join(QStringLiteral(", ")));
    }
    if (problem == QLatin1String("not-serial"))
        return Text(AddedText::PortNotSerial).arg(f.device);
    // Nothing the doctor can see keeps it closed; the device at least is named.
    return Text(AddedText::PortCannotOpen).arg(f.device);
}

QString portItemTip(const QString &portName, const QString &device)
{
    return device.isEmpty() ? Text(AddedText::PortItemNoDevice).arg(portName)
                            : Text(AddedText::PortItemDevice).arg(portName, device);
}
