#include "serial/PortDoctor.h"

#include "core/ProgramSettings.h"
#include "serial/PortMapping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace {
#ifdef Q_OS_UNIX
QString userName()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

bool processHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(n, 0)));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    }
    return false;
}

bool groupListsUser(const group *gr, const QString &user)
{
    for (char **member = gr->gr_mem; member && *member; ++member) {
        if (QString::fromLocal8Bit(*member) == user)
            return true;
    }
    const passwd *pw = ::getpwnam(user.toLocal8Bit().constData());
    return pw && pw->pw_gid == gr->gr_gid;
}

// Other processes with the device open, from /proc (only those this user
// may look into).
QStringList processesHolding(const QString &device)
{
    QStringList holders;
    const QString target = QFileInfo(device).canonicalFilePath();
    const QString self = QString::number(::getpid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        if (pid == self)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == target) {
                QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
                const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                                                   : QString();
                holders << QStringLiteral("%1 (%2)").arg(pid, name);
                break;
            }
        }
    }
    return holders;
}

void probeDevice(PortFacts &facts)
{
    const QByteArray path = QFile::encodeName(facts.device);
    struct stat st {};
    facts.exists = ::stat(path.constData(), &st) == 0;
    if (!facts.exists)
        return;
    facts.accessible = ::access(path.constData(), R_OK | W_OK) == 0;
    if (const group *gr = ::getgrgid(st.st_gid)) {
        facts.group = QString::fromLocal8Bit(gr->gr_name);
        facts.inGroupListed = groupListsUser(gr, facts.user);
    }
    facts.inGroupNow = processHasGroup(st.st_gid);
    facts.groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    facts.pseudoTerminal = QFileInfo(facts.device).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
    if (facts.accessible) {
        // An exclusive open elsewhere refuses ours with EBUSY.
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            facts.serialDevice = ::isatty(fd) == 1;
            ::close(fd);
        } else {
            facts.busy = errno == EBUSY;
        }
    }
    facts.holders = processesHolding(facts.device);
}
#endif
} // namespace

PortFacts probePort(const QString &portName)
{
    return probePort(portName, portDevice(portName));
}

PortFacts probePort(const QString &portName, const QString &device)
{
    PortFacts facts;
    facts.port = portName;
    facts.device = device;
    facts.settingsFile = openProgramSettings()->fileName();
#ifdef Q_OS_UNIX
    facts.user = userName();
    if (!facts.device.isEmpty())
        probeDevice(facts);
#else
    facts.exists = true;
    facts.accessible = true;
#endif
    return facts;
}

PortVerdict diagnosePort(const PortFacts &f)
{
    const QString mapping = QStringLiteral("%1=/dev/ttyUSB0 under [Ports] in %2").arg(f.port, f.settingsFile);
    const QString mapHint = QStringLiteral("name a device for it: ") + mapping;
    if (f.device.isEmpty())
        return {false, QStringLiteral("no device: no settings entry and no USB serial adapter for it"),
                QStringLiteral("plug in a USB serial adapter, or ") + mapHint, PortProblem::NoDevice};
    if (!f.exists)
        return {false, QStringLiteral("%1 does not exist").arg(f.device),
                QStringLiteral("check the adapter and its cable, or ") + mapHint, PortProblem::Missing};
    if (!f.accessible) {
        const QString state = QStringLiteral("%1: permission denied for %2 (the device's group is %3)")
                                  .arg(f.device, f.user, f.group);
        if (!f.groupMayUse)
            return {false, state,
                    QStringLiteral("the device's group may not use it either: ask for a udev rule that opens it "
                                   "to a group (GROUP=\"dialout\", MODE=\"0660\"), then join that group"),
                    PortProblem::GroupClosed};
        if (f.inGroupListed && !f.inGroupNow)
            return {false, state,
                    QStringLiteral("%1 is in group %2, but not in this login session: log out and in again")
                        .arg(f.user, f.group),
                    PortProblem::RelogNeeded};
        return {false, state,
                QStringLiteral("sudo usermod -aG %1 %2, then log out and in again").arg(f.group, f.user),
                PortProblem::Permission};
    }
    const QString holders = f.holders.join(QStringLiteral(", "));
    if (f.busy)
        return {false,
                QStringLiteral("%1 is held by another process%2").arg(f.device, holders.isEmpty() ? QString() : QStringLiteral(": ") + holders),
                QStringLiteral("close the program that holds it"), PortProblem::Busy};
    if (!f.serialDevice)
        return {false, QStringLiteral("%1 is not a serial device").arg(f.device),
                QStringLiteral("name a serial device for it: ") + mapping,
                PortProblem::NotSerial};
    if (!f.holders.isEmpty() && f.pseudoTerminal)
        return {true, QStringLiteral("%1 can be opened (a pseudo-terminal, served by %2)").arg(f.device, holders),
                QString()};
    if (!f.holders.isEmpty())
        return {true, QStringLiteral("%1 can be opened; also open in %2").arg(f.device, holders),
                QStringLiteral("if the box does not answer, close the other program")};
    return {true, QStringLiteral("%1 can be opened").arg(f.device), QString()};
}
