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

// True when the open device behind the native handle is a pseudo-terminal.
bool isPseudoTerminal(qintptr handle);
