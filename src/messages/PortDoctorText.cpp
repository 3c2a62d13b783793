// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/PortDoctorText.h"

#include "texts/FindingTexts.h"

#include <QRegularExpression>

namespace {
// What a path that is no serial device is.
FindingText notSerialText(NotSerial kind)
{
    switch (kind) {
    case NotSerial::RegularFile: return FindingText::DoctorRegularFile;
    case NotSerial::Directory: return FindingText::DoctorDirectory;
    case NotSerial::NoCharacterDevice: return FindingText::DoctorNoCharacterDevice;
    // Both share the answer after the switch, that the device is no terminal.
    case NotSerial::No:
    case NotSerial::NoTerminal: break;
    }
    return FindingText::DoctorNoTerminal;
}

// The words of the finding, before the adapter's latency timer.
PortVerdictText findingText(const PortFacts &f, PortFinding finding, Language language)
{
    // Takes finding texts only; a message from the other table, such as SErrLineEchoes, has to
    // call Text with its TextKey directly.
    const auto text = [language](FindingText key) { return Text(key, language); };
    // A port name that maps to a device (COMn) can be mapped to another one;
    // a device path is the device. The settings file maps COMn names only:
    // a bare name (boxA, /dev/boxA) is told to take one.
    const bool mapped = f.port != f.device;
    // Built once and kept for later calls. COM1 and COM12 match, COM0 and COM01 do not.
    static const QRegularExpression comName(QStringLiteral("^COM[1-9][0-9]*$"));
    // Added to the advice only where the device itself is absent or of the wrong kind, since
    // another mapping cures neither missing rights nor a busy port. COM3 is named in its hint
    // along with the settings file; boxA gets the hint to take a COMn name.
    const QString mapHint = !mapped ? QString()
                            : comName.match(f.port).hasMatch()
                                ? text(FindingText::DoctorMapHint).arg(f.port, f.settingsFile)
                                : text(FindingText::DoctorComNameHint).arg(f.settingsFile);
    const QString holders = f.holders.join(QStringLiteral(", "));
    switch (finding) {
    case PortFinding::NoDevice:
        return {text(FindingText::DoctorNoDevice), text(FindingText::DoctorPlugIn) + mapHint};
    case PortFinding::Missing:
        return {text(FindingText::DoctorMissing).arg(f.device), text(FindingText::DoctorCheckCable) + mapHint};
    case PortFinding::NotSerialDevice:
        return {text(FindingText::DoctorNotSerial).arg(f.device, text(notSerialText(f.notSerial))),
                text(FindingText::DoctorGiveDevice) + mapHint};
    case PortFinding::GroupMayNotUse:
    case PortFinding::NotInThisSession:
    // The three findings describe the same state, device, user and group, and differ only in the
    // remedy. The arguments change places below: the log-in text takes the user first, the join
    // text the group first.
    case PortFinding::NotInGroup: {
        const QString state = text(FindingText::DoctorPermission).arg(f.device, f.user, f.group);
        if (finding == PortFinding::GroupMayNotUse)
            return {state, text(FindingText::DoctorGroupMayNot)};
        if (finding == PortFinding::NotInThisSession)
            return {state, text(FindingText::DoctorLogInAgain).arg(f.user, f.group)};
        return {state, text(FindingText::DoctorJoinGroup).arg(f.group, f.user)};
    }
    // Lock and holders are found independently, so either part may be empty, and an empty one adds
    // nothing to the sentence.
    case PortFinding::Busy: {
        const QString lock = f.lockAlive ? text(FindingText::DoctorLockOf).arg(f.lockFile) : QString();
        // The state-and-fix template is borrowed with an empty state, which leaves its own wording
        // and the list of holders.
        const QString by = holders.isEmpty() ? QString() : text(FindingText::DoctorStateAndFix).arg(QString(), holders);
        return {text(FindingText::DoctorHeld).arg(f.device, by, lock), text(FindingText::DoctorCloseHolder)};
    }
    case PortFinding::LineEchoes:
        return {text(FindingText::DoctorStateAndFix).arg(f.device, Text(TextKey::SErrLineEchoes, language)),
                text(FindingText::DoctorConnectBox)};
    case PortFinding::StaleLock:
        // A lock file without a usable process number (0 or below) gets the wording for no process
        // instead of naming one that ended.
        return {text(FindingText::DoctorStaleLock)
                    .arg(f.device, f.lockFile,
                         f.lockPid > 0 ? text(FindingText::DoctorEndedProcess).arg(f.lockPid)
                                       : text(FindingText::DoctorNoProcess)),
                text(FindingText::DoctorRemoveLock).arg(f.lockFile)};
    case PortFinding::PseudoTerminal:
        // An empty fix tells the callers that nothing needs doing.
        return {text(FindingText::DoctorPseudoTerminal).arg(f.device, holders), QString()};
    case PortFinding::AlsoOpen:
        return {text(FindingText::DoctorAlsoOpen).arg(f.device, holders), text(FindingText::DoctorCloseOther)};
    case PortFinding::CanOpen: break;
    }
    return {text(FindingText::DoctorCanOpen).arg(f.device), QString()};
}
} // namespace

// Words the finding first and then adds the adapter's latency to it. The two are independent: a
// busy port on a slow adapter gets both remedies.
PortVerdictText portVerdictText(const PortFacts &f, const PortVerdict &verdict, Language language)
{
    PortVerdictText words = findingText(f, verdict.finding, language);
    if (verdict.slowAdapter) {
        // Appended with nothing in between, so the latency text has to bring its own separator.
        words.state += Text(FindingText::DoctorLatency, language).arg(f.latencyTimerMs);
        const QString fix = Text(FindingText::DoctorLatencyFix, language).arg(f.latencyTimerFile);
        // The joining text is used only between two remedies; a port that can be opened has no
        // first one, and the latency fix then stands alone.
        words.fix = words.fix.isEmpty() ? fix : words.fix + Text(FindingText::DoctorJoin, language) + fix;
    }
    return words;
}

QString portProblemText(const PortDiagnosis &diagnosis, Language language)
{
    // A usable port ends here, so its latency advice is not reported by this function even when
    // the adapter is slow.
    if (diagnosis.verdict.usable())
        return QString();
    const PortVerdictText words = portVerdictText(diagnosis.facts, diagnosis.verdict, language);
    // Both parts go in with one call, so a percent sign in a device path is not taken for a
    // placeholder.
    return Text(FindingText::DoctorStateAndFix, language).arg(words.state, words.fix);
}
