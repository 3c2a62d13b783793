// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeSerialPort.h"

// Stands in for a serial device. The link's calls are logged before any check, so refused attempts
// show in the log too. A test plays the other end through the receiver, directly or from the write
// hook, and everything runs synchronously inside the caller's call.
void FakeSerialPort::log(const QString &event)
{
    if (events)
        events->append(event);
}

bool FakeSerialPort::open(const QString &portName)
{
    log(QStringLiteral("open ") + portName);
    // A refused open leaves isOpen, openName and both line states as they were.
    if (unavailable.count(portName))
        return false;
    isOpen = true;
    openName = portName;
    dtr = rts = false;
    return true;
}

void FakeSerialPort::close()
{
    log(QStringLiteral("close"));
    isOpen = false;
}

bool FakeSerialPort::write(const std::uint8_t *data, int count)
{
    log(QStringLiteral("write"));
    if (!isOpen || count == 0)
        return false;
    const Frame frame(data, data + count);
    // Stored before the hook, so a write made from inside the hook lands after this one.
    writes.push_back(frame);
    if (onWrite)
        onWrite(frame);
    return true;
}

bool FakeSerialPort::setDtr(bool on)
{
    log(QStringLiteral("dtr %1").arg(on));
    if (refuseModemLines)
        return false;
    dtr = on;
    return true;
}

bool FakeSerialPort::setRts(bool on)
{
    log(QStringLiteral("rts %1").arg(on));
    if (refuseModemLines)
        return false;
    rts = on;
    return true;
}

void FakeSerialPort::receive(const Frame &bytes)
{
    if (m_receiver && !bytes.empty())
        m_receiver->bytesArrived(bytes.data(), static_cast<int>(bytes.size()));
}

void FakeSerialPort::silence()
{
    if (m_receiver)
        m_receiver->lineSilent();
}

void FakeSerialPort::burst(const Frame &bytes)
{
    receive(bytes);
    silence();
}

void FakeSerialPort::lose()
{
    log(QStringLiteral("lost"));
    // Cleared before lineLost(), so a receiver that writes from that callback gets false.
    isOpen = false;
    if (m_receiver)
        m_receiver->lineLost();
}
