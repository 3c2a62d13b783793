#pragma once

#include <QString>
#include <QStringList>

// Why a port of the program can or cannot be opened.

// What the system says about one port name's device.
struct PortFacts {
    QString port;               // "COM1"
    QString device;             // the device it maps to; empty: none
    bool exists = false;
    bool accessible = false;    // this user may read and write it
    bool busy = false;          // an exclusive open elsewhere refuses ours
    bool serialDevice = true;   // a terminal device (not a plain file, not /dev/null)
    QString group;              // the device's group
    bool groupMayUse = true;    // the group's permission bits allow reading and writing
    bool pseudoTerminal = false; // the program on its other side keeps it open by design
    bool inGroupNow = false;    // this process has that group
    bool inGroupListed = false; // the group database lists the user in it
    QString user;
    QStringList holders;        // other processes that have it open: "1234 (minicom)"
    QString settingsFile;       // where COMn can be mapped to a device
};

// What keeps a port from opening, for a front end that words it itself.
enum class PortProblem {
    None,           // the port can be opened
    NoDevice,       // no settings entry and no USB serial adapter for it
    Missing,        // the device does not exist
    Permission,     // this user may not open it; the group (or a new login) would
    RelogNeeded,    // the user is in the device's group, but not in this session
    GroupClosed,    // not even the device's group may use it
    Busy,           // held exclusively by another program
    NotSerial,      // it exists but is no serial device
};

struct PortVerdict {
    bool usable = false;
    QString state; // one line on the port
    QString fix;   // what to do about it; empty when nothing is needed
    PortProblem problem = PortProblem::None;
};

// Looks at the system now: the port's device (mapped as the program maps
// it), its existence, permissions, group, and the processes holding it.
PortFacts probePort(const QString &portName);
// The same for the device the port opens in this run (a device named on the
// command line for it, for example).
PortFacts probePort(const QString &portName, const QString &device);

// The verdict on the facts.
PortVerdict diagnosePort(const PortFacts &facts);
