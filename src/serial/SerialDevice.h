// SPDX-License-Identifier: GPL-3.0-or-later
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

// What became of the request for low latency on an open device.
enum class LowLatency {
    Skipped, // a pseudo-terminal: it hands bytes over at once anyway
    Refused, // the driver does not take the request (or the system has none)
    Set,     // the driver hands received bytes over at once from now on
};

// Asks the driver of a real serial device to hand received bytes over as
// they come rather than collect them for a while (Linux: the serial
// driver's low-latency flag, which a USB adapter such as an FTDI turns into
// a latency timer of 1 ms instead of 16 ms). Every exchange with the box
// waits for a reply of a few bytes, so the wait would add up over a chip.
LowLatency requestLowLatency(qintptr handle);
