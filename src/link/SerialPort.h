// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// Where a serial port hands what it receives: the bytes of each read as they
// come, a note when the line has been silent for more than 100 ms after
// some bytes arrived (the end of a burst), and a note when the port failed
// under the program (a USB adapter unplugged) and was closed.
class SerialReceiver {
public:
    virtual ~SerialReceiver() = default;
    virtual void bytesArrived(const std::uint8_t *data, int count) = 0;
    virtual void lineSilent() = 0;
    virtual void lineLost() = 0;
};

// The serial line to the programmer box, as the link needs it. Opened at
// 57600 baud, 8N1, no flow control, with DTR and RTS not asserted.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Opens the port named "COM1".."COM8" (or whatever name the link holds);
    // false when it cannot be opened. Closes nothing by itself.
    virtual bool open(const QString &portName) = 0;
    virtual void close() = 0;
    // Queues the bytes for sending and returns at once; false when no port is open.
    virtual bool write(const std::uint8_t *data, int count) = 0;
    // Asserts or de-asserts a modem line; false when the device refuses.
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;
    virtual void setReceiver(SerialReceiver *receiver) = 0;
};
