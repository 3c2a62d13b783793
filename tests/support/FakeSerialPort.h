// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/SerialPort.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

// A serial port without a device: records what the link does with it and
// lets a test play the box's side.
class FakeSerialPort : public SerialPort {
public:
    using Frame = std::vector<std::uint8_t>;

    // Ports that refuse to open.
    std::set<QString> unavailable;
    bool refuseModemLines = false;

    // Every call, in order: "open COM1", "close", "dtr 1", "rts 1", "write".
    QStringList *events = nullptr; // optional shared log (with the fake clock)
    std::vector<Frame> writes;
    bool isOpen = false;
    bool dtr = false;
    bool rts = false;
    QString openName;

    // Called after each write, with the bytes written (the box's side).
    std::function<void(const Frame &)> onWrite;

    bool open(const QString &portName) override;
    void close() override;
    bool write(const std::uint8_t *data, int count) override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    void setReceiver(SerialReceiver *receiver) override { m_receiver = receiver; }

    // The box's side: bytes arriving, and the end of a burst.
    void receive(const Frame &bytes);
    void silence();
    // Bytes followed by the end of their burst.
    void burst(const Frame &bytes);
    // The device fails under the program (an adapter unplugged): the port
    // closes itself and tells the receiver.
    void lose();

private:
    void log(const QString &event);
    SerialReceiver *m_receiver = nullptr;
};
