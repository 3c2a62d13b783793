// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortDoctor.h"

#include "core/ProgramSettings.h"
#include "serial/PortMapping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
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

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

QString holderText(qint64 pid)
{
    return QStringLiteral("%1 (%2)").arg(pid).arg(processName(pid));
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
                holders << holderText(pid.toLongLong());
                break;
            }
        }
    }
    return holders;
}

// The names a lock file of the device may have: the device's file name
// ("LCK..ttyUSB0", as minicom and lockdev write it) and the path below
// /dev with its slashes as underscores ("LCK..pts_3", as QSerialPort writes
// it), for the path as given and as resolved.
QStringList lockFileNames(const QString &device)
{
    QStringList names;
    for (const QString &path : {device, QFileInfo(device).canonicalFilePath()}) {
        if (path.isEmpty())
            continue;
        QString below = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
        names << QStringLiteral("LCK..") + QFileInfo(path).fileName()
              << QStringLiteral("LCK..") + below.replace(u'/', u'_');
    }
    names.removeDuplicates();
    return names;
}

// The process id a lock file holds: as text ("  1234\n", or QLockFile's
// "1234\nname\nhost\n") or, in the oldest form, as a binary int; 0 when it
// holds none.
qint64 lockFilePid(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.read(128);
    bool ok = false;
    const qint64 pid = bytes.trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (ok)
        return pid > 0 ? pid : 0;
    if (bytes.size() == static_cast<qsizetype>(sizeof(int))) {
        int binary = 0;
        std::memcpy(&binary, bytes.constData(), sizeof binary);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

bool processRuns(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The first lock file of the device in the lock folders, other than one of
// this process.
void probeLocks(PortFacts &facts, const QStringList &folders)
{
    QStringList seen;
    for (const QString &folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen << canonical;
        for (const QString &name : lockFileNames(facts.device)) {
            const QString path = QDir(folder).filePath(name);
            if (!QFileInfo::exists(path))
                continue;
            const qint64 pid = lockFilePid(path);
            if (pid == ::getpid())
                continue;
            facts.lockFile = path;
            facts.lockPid = pid;
            facts.lockAlive = pid > 0 && processRuns(pid);
            return;
        }
    }
}

// A USB serial adapter's latency timer from its attribute folder, looked up
// by the device's resolved name and by the name as given.
void probeLatencyTimer(PortFacts &facts, const QString &usbSerialDevices)
{
    for (const QString &path : {QFileInfo(facts.device).canonicalFilePath(), facts.device}) {
        const QString name = QFileInfo(path).fileName();
        if (name.isEmpty())
            continue;
        QFile timer(QDir(usbSerialDevices).filePath(name + QStringLiteral("/latency_timer")));
        if (!timer.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const int ms = timer.readAll().trimmed().toInt(&ok);
        if (ok) {
            facts.latencyTimerMs = ms;
            facts.latencyTimerFile = timer.fileName();
            return;
        }
    }
}

// What a path that exists is when it is no serial device; No for a
// character device (whether it is a terminal needs it opened).
NotSerial kindOfFile(const struct stat &st)
{
    if (S_ISCHR(st.st_mode))
        return NotSerial::No;
    if (S_ISREG(st.st_mode))
        return NotSerial::RegularFile;
    if (S_ISDIR(st.st_mode))
        return NotSerial::Directory;
    return NotSerial::NoCharacterDevice;
}

// Opens the device as the program would, without taking it: an exclusive
// open elsewhere refuses ours with EBUSY (or, for root, who is let in,
// shows as the exclusive mode), and a device that is no terminal is no
// serial device.
void tryOpen(PortFacts &facts, const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        facts.busy = errno == EBUSY;
        return;
    }
    if (!::isatty(fd))
        facts.notSerial = NotSerial::NoTerminal;
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        facts.busy = true;
#endif
    ::close(fd);
}

// Sends a request that no box carries out and none answers with the same
// bytes (command 0, its sum wrong: a box answers 12) and listens for
// `waitMs`: the request coming back whole is the line echoing it.
bool echoesRequest(const QByteArray &path, int waitMs)
{
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios line {};
    if (::tcgetattr(fd, &line) == 0) {
        ::cfmakeraw(&line);
        ::cfsetspeed(&line, B57600);
        line.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(fd, TCSANOW, &line);
    }
    ::tcflush(fd, TCIFLUSH);
    constexpr std::uint8_t probe[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA5, 0x5A};
    std::uint8_t back[sizeof probe] = {};
    std::size_t got = 0;
    if (::write(fd, probe, sizeof probe) == static_cast<ssize_t>(sizeof probe)) {
        timespec start {};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            timespec now {};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (got == sizeof back || spent >= waitMs)
                break;
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(waitMs - spent)) <= 0 || !(readable.revents & POLLIN))
                continue;
            const ssize_t n = ::read(fd, back + got, sizeof back - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return got == sizeof probe && std::memcmp(back, probe, sizeof probe) == 0;
}

void probeFile(PortFacts &facts, const DoctorPaths &paths)
{
    const QByteArray path = QFile::encodeName(facts.device);
    struct stat st {};
    facts.exists = ::stat(path.constData(), &st) == 0;
    if (!facts.exists)
        return;
    facts.notSerial = kindOfFile(st);
    if (facts.notSerial != NotSerial::No)
        return;
    facts.accessible = ::access(path.constData(), R_OK | W_OK) == 0;
    if (const group *gr = ::getgrgid(st.st_gid)) {
        facts.group = QString::fromLocal8Bit(gr->gr_name);
        facts.inGroupListed = groupListsUser(gr, facts.user);
    }
    facts.inGroupNow = processHasGroup(st.st_gid);
    facts.groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    facts.pseudoTerminal = QFileInfo(facts.device).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
    if (facts.accessible)
        tryOpen(facts, path);
    facts.holders = processesHolding(facts.device);
    probeLocks(facts, paths.lockFolders);
    if (facts.lockAlive) {
        // A program that locks the port without opening it exclusively
        // keeps the program's open from taking it all the same.
        facts.busy = true;
        const QString holder = holderText(facts.lockPid);
        if (!facts.holders.contains(holder))
            facts.holders.prepend(holder);
    }
    probeLatencyTimer(facts, paths.usbSerialDevices);
    // Only a line no other program uses (a pseudo-terminal's own server
    // aside) is written to.
    if (facts.accessible && !facts.busy && facts.notSerial == NotSerial::No
        && (facts.holders.isEmpty() || facts.pseudoTerminal))
        facts.echoes = echoesRequest(path, paths.echoWaitMs);
}
#endif
} // namespace

bool heldByAnotherProcess(const QString &device, const DoctorPaths &paths)
{
#ifdef Q_OS_UNIX
    PortFacts facts;
    facts.device = device;
    tryOpen(facts, QFile::encodeName(device));
    probeLocks(facts, paths.lockFolders);
    return facts.busy || facts.lockAlive;
#else
    Q_UNUSED(device);
    Q_UNUSED(paths);
    return false;
#endif
}

PortFacts probePort(const QString &portName)
{
    return probeDevice(portName, portDevice(portName));
}

PortFacts probeDevice(const QString &portName, const QString &device, const DoctorPaths &paths)
{
    PortFacts facts;
    facts.port = portName;
    facts.device = device;
    facts.settingsFile = openProgramSettings()->fileName();
#ifdef Q_OS_UNIX
    facts.user = userName();
    if (!facts.device.isEmpty())
        probeFile(facts, paths);
#else
    Q_UNUSED(paths);
    facts.exists = true;
    facts.accessible = true;
#endif
    return facts;
}

namespace {
// The finding before the adapter's latency timer is looked at.
PortFinding openFinding(const PortFacts &f)
{
    if (f.device.isEmpty())
        return PortFinding::NoDevice;
    if (!f.exists)
        return PortFinding::Missing;
    if (f.notSerial != NotSerial::No)
        return PortFinding::NotSerialDevice;
    if (!f.accessible) {
        if (!f.groupMayUse)
            return PortFinding::GroupMayNotUse;
        if (f.inGroupListed && !f.inGroupNow)
            return PortFinding::NotInThisSession;
        return PortFinding::NotInGroup;
    }
    if (f.busy)
        return PortFinding::Busy;
    if (f.echoes)
        return PortFinding::LineEchoes;
    if (!f.lockFile.isEmpty())
        return PortFinding::StaleLock;
    if (!f.holders.isEmpty())
        return f.pseudoTerminal ? PortFinding::PseudoTerminal : PortFinding::AlsoOpen;
    return PortFinding::CanOpen;
}
} // namespace

QString portProblemName(PortFinding finding)
{
    switch (finding) {
    case PortFinding::NoDevice: return QStringLiteral("no-device");
    case PortFinding::Missing: return QStringLiteral("missing");
    case PortFinding::NotSerialDevice: return QStringLiteral("not-serial");
    case PortFinding::GroupMayNotUse:
    case PortFinding::NotInThisSession:
    case PortFinding::NotInGroup: return QStringLiteral("permission");
    case PortFinding::Busy: return QStringLiteral("busy");
    case PortFinding::LineEchoes: return QStringLiteral("line-echoes");
    case PortFinding::StaleLock:
    case PortFinding::PseudoTerminal:
    case PortFinding::AlsoOpen:
    case PortFinding::CanOpen: break;
    }
    return QString();
}

PortVerdict diagnosePort(const PortFacts &f)
{
    PortVerdict verdict;
    verdict.finding = openFinding(f);
    // An adapter holds received bytes until its latency timer runs out, and
    // every exchange waits for a reply of a few bytes.
    verdict.slowAdapter = verdict.usable() && f.latencyTimerMs > 1;
    return verdict;
}

PortDiagnosis examinePort(const QString &portName, const QString &device)
{
    PortFacts facts = device.isEmpty() ? probePort(portName) : probeDevice(portName, device);
    const PortVerdict verdict = diagnosePort(facts);
    return {std::move(facts), verdict};
}
