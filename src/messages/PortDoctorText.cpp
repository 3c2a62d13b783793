#include "messages/PortDoctorText.h"

#include "texts/AddedTexts.h"

namespace {
// What a path that is no serial device is.
AddedText notSerialText(NotSerial kind)
{
    switch (kind) {
    case NotSerial::RegularFile: return AddedText::DoctorRegularFile;
    case NotSerial::Directory: return AddedText::DoctorDirectory;
    case NotSerial::NoCharacterDevice: return AddedText::DoctorNoCharacterDevice;
    case NotSerial::No:
    case NotSerial::NoTerminal: break;
    }
    return AddedText::DoctorNoTerminal;
}

// The words of the finding, before the adapter's latency timer.
PortVerdictText findingText(const PortFacts &f, PortFinding finding, Language language)
{
    const auto text = [language](AddedText key) { return Text(key, language); };
    // A port name that maps to a device (COMn) can be mapped to another one;
    // a device path is the device.
    const bool mapped = f.port != f.device;
    const QString mapHint = mapped ? text(AddedText::DoctorMapHint).arg(f.port, f.settingsFile) : QString();
    const QString holders = f.holders.join(QStringLiteral(", "));
    switch (finding) {
    case PortFinding::NoDevice:
        return {text(AddedText::DoctorNoDevice), text(AddedText::DoctorPlugIn) + mapHint};
    case PortFinding::Missing:
        return {text(AddedText::DoctorMissing).arg(f.device), text(AddedText::DoctorCheckCable) + mapHint};
    case PortFinding::NotSerialDevice:
        return {text(AddedText::DoctorNotSerial).arg(f.device, text(notSerialText(f.notSerial))),
                text(AddedText::DoctorGiveDevice) + mapHint};
    case PortFinding::GroupMayNotUse:
    case PortFinding::NotInThisSession:
    case PortFinding::NotInGroup: {
        const QString state = text(AddedText::DoctorPermission).arg(f.device, f.user, f.group);
        if (finding == PortFinding::GroupMayNotUse)
            return {state, text(AddedText::DoctorGroupMayNot)};
        if (finding == PortFinding::NotInThisSession)
            return {state, text(AddedText::DoctorLogInAgain).arg(f.user, f.group)};
        return {state, text(AddedText::DoctorJoinGroup).arg(f.group, f.user)};
    }
    case PortFinding::Busy: {
        const QString lock = f.lockAlive ? text(AddedText::DoctorLockOf).arg(f.lockFile) : QString();
        const QString by = holders.isEmpty() ? QString() : text(AddedText::DoctorStateAndFix).arg(QString(), holders);
        return {text(AddedText::DoctorHeld).arg(f.device, by, lock), text(AddedText::DoctorCloseHolder)};
    }
    case PortFinding::LineEchoes:
        return {text(AddedText::DoctorStateAndFix).arg(f.device, Text(TextKey::SErrLineEchoes, language)),
                text(AddedText::DoctorConnectBox)};
    case PortFinding::StaleLock:
        return {text(AddedText::DoctorStaleLock)
                    .arg(f.device, f.lockFile,
                         f.lockPid > 0 ? text(AddedText::DoctorEndedProcess).arg(f.lockPid)
                                       : text(AddedText::DoctorNoProcess)),
                text(AddedText::DoctorRemoveLock).arg(f.lockFile)};
    case PortFinding::PseudoTerminal:
        return {text(AddedText::DoctorPseudoTerminal).arg(f.device, holders), QString()};
    case PortFinding::AlsoOpen:
        return {text(AddedText::DoctorAlsoOpen).arg(f.device, holders), text(AddedText::DoctorCloseOther)};
    case PortFinding::CanOpen: break;
    }
    return {text(AddedText::DoctorCanOpen).arg(f.device), QString()};
}
} // namespace

PortVerdictText portVerdictText(const PortFacts &f, const PortVerdict &verdict, Language language)
{
    PortVerdictText words = findingText(f, verdict.finding, language);
    if (verdict.slowAdapter) {
        words.state += Text(AddedText::DoctorLatency, language).arg(f.latencyTimerMs);
        const QString fix = Text(AddedText::DoctorLatencyFix, language).arg(f.latencyTimerFile);
        words.fix = words.fix.isEmpty() ? fix : words.fix + Text(AddedText::DoctorJoin, language) + fix;
    }
    return words;
}

QString portProblemText(const PortDiagnosis &diagnosis, Language language)
{
    if (diagnosis.verdict.usable())
        return QString();
    const PortVerdictText words = portVerdictText(diagnosis.facts, diagnosis.verdict, language);
    return Text(AddedText::DoctorStateAndFix, language).arg(words.state, words.fix);
}
