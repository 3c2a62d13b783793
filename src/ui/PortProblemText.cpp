/*
 * Puts the port doctor's verdict into one line for the user, choosing the text by the problem's
 * keyword and filling it from the facts; a keyword not handled here gets the general line that
 * only names the device.
 */
#include "ui/PortProblemText.h"

QString failedOpenReason(const PortFacts &f, const PortVerdict &verdict)
{
    const QString &problem = verdict.problem;
    if (problem == QLatin1String("no-device"))
        return QStringLiteral("%1 没有对应的设备：没有插入 USB 串口适配器，%2 的 [Ports] 中也没有 %1")
            .arg(f.port, f.settingsFile);
    if (problem == QLatin1String("missing"))
        return QStringLiteral("设备 %1 不存在：请检查编程器和连接线").arg(f.device);
    if (problem == QLatin1String("permission")) {
        // The group's own rights are tested first, since joining a group that may not use the
        // device would not help. Next comes a membership that only needs a new login, and last the
        // user who has to be added.
        if (!f.groupMayUse)
            return QStringLiteral("无权打开 %1：%2 组也无权使用它，需要 udev 规则（GROUP=\"dialout\", MODE=\"0660\"）")
                .arg(f.device, f.group);
        if (f.inGroupListed && !f.inGroupNow)
            return QStringLiteral("无权打开 %1：用户 %2 已加入 %3 组，重新登录后生效").arg(f.device, f.user, f.group);
        return QStringLiteral("无权打开 %1（用户 %2 不在 %3 组）：执行 sudo usermod -aG %3 %2，然后重新登录")
            .arg(f.device, f.user, f.group);
    }
    if (problem == QLatin1String("busy")) {
        QStringList holders = f.holders;
        // The lock's process is named only when no holder was found: a live lock of process 812
        // and an empty list give 812.
        if (f.lockAlive && f.lockPid > 0 && holders.isEmpty())
            holders << QString::number(f.lockPid);
        return holders.isEmpty()
                   ? QStringLiteral("设备 %1 已被其他程序占用").arg(f.device)
                   : QStringLiteral("设备 %1 已被其他程序占用：%2").arg(f.device, holders.join(QStringLiteral(", ")));
    }
    if (problem == QLatin1String("not-serial"))
        return QStringLiteral("%1 不是串口设备").arg(f.device);
    // Nothing the doctor can see keeps it closed; the device at least is named.
    return QStringLiteral("设备 %1 无法打开").arg(f.device);
}

QString portItemTip(const QString &portName, const QString &device)
{
    return device.isEmpty() ? QStringLiteral("%1：没有对应的设备").arg(portName)
                            : QStringLiteral("%1：%2").arg(portName, device);
}
