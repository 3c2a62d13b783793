// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Why a port of the program can or cannot be opened. The doctor reports
// what it found as values; the front ends say it in their words
// (messages/PortDoctorText.h).

// What a path that exists is when it is no serial device.
enum class NotSerial {
    No,                // nothing says it is none: a character device (a terminal, where it could be opened)
    RegularFile,
    Directory,
    NoCharacterDevice, // anything else that is no character device
    NoTerminal,        // a character device that is no terminal
};

// What the system says about one port name's device.
struct PortFacts {
    QString port;               // "COM1"
    QString device;             // the device it maps to; empty: none
    bool exists = false;
    NotSerial notSerial = NotSerial::No; // what the path is when it is no serial device
    bool accessible = false;    // this user may read and write it
    bool busy = false;          // another process has it for itself (exclusive open or a lock file)
    QString group;              // the device's group
    bool groupMayUse = true;    // the group's permission bits allow reading and writing
    bool pseudoTerminal = false; // the program on its other side keeps it open by design
    bool inGroupNow = false;    // this process has that group
    bool inGroupListed = false; // the group database lists the user in it
    QString user;
    QStringList holders;        // other processes that have it open: "1234 (minicom)"
    QString settingsFile;       // where COMn can be mapped to a device
    QString lockFile;           // a lock file naming the device; empty: none
    qint64 lockPid = 0;         // the process that lock file names
    bool lockAlive = false;     // that process is running
    bool echoes = false;        // what is written to it comes back as it was sent (no box behind it)
    int latencyTimerMs = -1;    // a USB serial adapter's latency timer; -1: none found
    QString latencyTimerFile;   // where it was read
};

// What the doctor finds on a port: first those that keep it from being
// used, then those that let it be used (usable() counts on that order).
enum class PortFinding {
    NoDevice,         // the port maps to no device
    Missing,          // its device does not exist
    NotSerialDevice,  // its device is no serial device (PortFacts::notSerial says what it is)
    GroupMayNotUse,   // permission denied, and the device's group may not use it either
    NotInThisSession, // permission denied; the user is in the group, but not in this login session
    NotInGroup,       // permission denied; the user is not in the device's group
    Busy,             // another process has it for itself
    LineEchoes,       // what is written to it comes back: no box behind it
    StaleLock,        // it can be opened; a lock file names a process that has ended, or none
    PseudoTerminal,   // it can be opened, a pseudo-terminal served by the processes that hold it
    AlsoOpen,         // it can be opened; other processes have it open too
    CanOpen,          // it can be opened
};

struct PortVerdict {
    PortFinding finding = PortFinding::NoDevice;
    // It can be used, and its USB adapter holds received bytes longer than
    // a millisecond (PortFacts::latencyTimerMs), which slows every exchange.
    bool slowAdapter = false;

    bool usable() const { return finding >= PortFinding::StaleLock; }
};

// The name of a finding that keeps a port from being used, as the reports
// give it (no-device, missing, not-serial, permission, busy, line-echoes);
// empty for one that lets it be used.
QString portProblemName(PortFinding finding);

// Where the doctor looks besides the device itself; a test gives it
// folders of its own.
struct DoctorPaths {
    // Folders of serial lock files ("LCK..ttyUSB0" holding a process id).
    QStringList lockFolders{QStringLiteral("/run/lock"), QStringLiteral("/var/lock")};
    // The USB serial adapters' attributes, one folder per device name.
    QString usbSerialDevices = QStringLiteral("/sys/bus/usb-serial/devices");
    // How long the doctor listens for the echo of its request.
    int echoWaitMs = 300;
};

// Looks at the system now: the port's device (mapped as the program maps
// it), its existence and kind, permissions, group, the processes holding
// it, lock files and an adapter's latency timer. A device that may be used
// is sent one request that no box carries out (its sum is wrong, which a box
// answers with the code 12) to see whether the line echoes it.
PortFacts probePort(const QString &portName);
// The same for a device given outright (the port name only labels it).
PortFacts probeDevice(const QString &portName, const QString &device, const DoctorPaths &paths = {});

// Whether another process has the device for itself: it opened it
// exclusively, or a lock file names a running process. The system keeps
// other users out of such a device, but lets root in; an open as root asks
// here first.
bool heldByAnotherProcess(const QString &device, const DoctorPaths &paths = {});

// The verdict on the facts.
PortVerdict diagnosePort(const PortFacts &facts);

// What the system says about a port and the verdict on it.
struct PortDiagnosis {
    PortFacts facts;
    PortVerdict verdict;
};
// Looks at a port and gives the verdict, for the report of an open that
// failed. `device`: the device the run opened for the port when it is not
// the port's own mapping (an override); empty: the port's mapping.
PortDiagnosis examinePort(const QString &portName, const QString &device = QString());
