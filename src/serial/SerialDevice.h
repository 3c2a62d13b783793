#pragma once

#include <QtGlobal>

// Whether a port's device has a real serial line behind it, which takes
// time to carry a request (57600 baud), or is a pseudo-terminal, which
// hands bytes over at once.
enum class LineKind {
    Detect,         // a pseudo-terminal if the device is one, else a serial line
    SerialLine,     // a request takes its wire time (also: a paced simulated box)
    PseudoTerminal, // no wire time
};

// What the adapter asks of the open device behind a port's native handle.

// True when the device is a pseudo-terminal.
bool isPseudoTerminal(qintptr handle);

// True when the device has hung up: a USB adapter unplugged, the other end
// of a pseudo-terminal closed.
bool hasHungUp(qintptr handle);
