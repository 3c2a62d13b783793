#pragma once

#include "texts/Texts.h"

#include <QString>
#include <QStringList>

// Why a port of the program can or cannot be opened.

// What the system says about one port name's device.
struct PortFacts {
    QString port;               // "COM1"
    QString device;             // the device it maps to; empty: none
    bool exists = false;
    QString notSerial;          // what the path is when it is no serial device ("a regular file"); empty otherwise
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

struct PortVerdict {
    bool usable = false;
    QString state;   // one line on the port
    QString fix;     // what to do about it; empty when nothing is needed
    QString problem; // for a port that cannot be used: no-device, missing, not-serial, permission, busy,
                     // line-echoes
};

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

// The verdict on the facts, its sentences in `language`.
PortVerdict diagnosePort(const PortFacts &facts, Language language = Language::English);

// Why a port cannot be opened, for the report of an open that failed.
struct PortProblem {
    QString device;  // the device the port opens; empty: none
    QString reason;  // one line: what is wrong and what to do; empty when nothing is found wrong
    QString problem; // as PortVerdict::problem
};
// `device`: the device the run opened for the port when it is not the
// port's own mapping (an override); empty: the port's mapping.
PortProblem portProblem(const QString &portName, const QString &device = QString(),
                        Language language = Language::English);
