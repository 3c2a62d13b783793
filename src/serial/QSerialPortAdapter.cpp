// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/QSerialPortAdapter.h"

#include "serial/PortDoctor.h"
#include "serial/PortMapping.h"

#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QSerialPortAdapter::QSerialPortAdapter(QObject *parent) : QObject(parent)
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(kSilenceMs);
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_silence, &QTimer::timeout, this, &QSerialPortAdapter::burstEnded);
    connect(&m_port, &QSerialPort::readyRead, this, &QSerialPortAdapter::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QSerialPortAdapter::lineError);
}

QSerialPortAdapter::~QSerialPortAdapter()
{
    close();
}

QString QSerialPortAdapter::deviceFor(const QString &portName) const
{
    const auto overridden = m_overrides.find(portName);
    return overridden != m_overrides.end() ? overridden->second : portDevice(portName);
}

bool QSerialPortAdapter::open(const QString &portName)
{
    m_device = deviceFor(portName);
    if (m_device.isEmpty())
        return false;
    // One device, one lock, whatever the spelling: a link to it and its own
    // path lock the same file.
    const QString real = QFileInfo(m_device).canonicalFilePath();
#ifdef Q_OS_UNIX
    // Root passes the exclusive open that keeps everybody else out of a
    // device in use; it is kept out as they are.
    if (::geteuid() == 0 && !real.isEmpty() && heldByAnotherProcess(real))
        return false;
#endif
    m_port.setPortName(real.isEmpty() ? m_device : real);
    m_port.setBaudRate(kBaudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    forgetReceived();
    m_wireTime = m_lineKind == LineKind::SerialLine
                 || (m_lineKind == LineKind::Detect && !isPseudoTerminal(m_port.handle()));
    // A refusal leaves the device as it was: slower, but working.
    m_lowLatency = requestLowLatency(m_port.handle());
    setDtr(false);
    setRts(false);
    return true;
}

void QSerialPortAdapter::close()
{
    forgetReceived();
    if (m_port.isOpen())
        m_port.close();
}

void QSerialPortAdapter::forgetReceived()
{
    // Reads still on their way to the receiver belong to an earlier request.
    ++m_requests;
    m_early.clear();
    m_silence.stop();
}

bool QSerialPortAdapter::write(const std::uint8_t *data, int count)
{
    if (!m_port.isOpen() || count <= 0)
        return false;
    // Nothing received before this request can be its reply.
    m_port.clear(QSerialPort::Input);
    ++m_requests;
    m_early.clear();
    // The wire time counts from before the hand-over, so that a delay of
    // this thread can only shorten it.
    m_handedOver = Clock::now();
    if (m_port.write(reinterpret_cast<const char *>(data), count) != count)
        return false;
    // Hand the request to the device now rather than on the next pass of the
    // event loop: every exchange waits for it.
    m_port.flush();
    return true;
}

bool QSerialPortAdapter::setDtr(bool on)
{
    return setModemLine(&QSerialPort::setDataTerminalReady, on);
}

bool QSerialPortAdapter::setRts(bool on)
{
    return setModemLine(&QSerialPort::setRequestToSend, on);
}

bool QSerialPortAdapter::setModemLine(bool (QSerialPort::*set)(bool), bool on)
{
    if (!m_port.isOpen())
        return false;
    // A device without modem lines refuses; that is no error of the port.
    const bool done = (m_port.*set)(on);
    m_port.clearError();
    return done;
}

void QSerialPortAdapter::readAvailable()
{
    // The port does not report new bytes while this slot runs, so the bytes
    // are handed on from the event loop, not from here: a handler may open
    // a modal loop, during which further bytes must still come in.
    Received received{m_requests, Clock::now(), m_port.readAll()};
    if (received.bytes.isEmpty())
        return;
    m_silence.start();
    QMetaObject::invokeMethod(
        this, [this, received = std::move(received)] { deliver(received); }, Qt::QueuedConnection);
}

void QSerialPortAdapter::deliver(const Received &received)
{
    if (received.request != m_requests)
        return; // came before the latest request was written
    if (m_wireTime && received.at - m_handedOver < kRequestWireTime) {
        m_early += received.bytes;
        return;
    }
    m_early.clear();
    hand(received.bytes);
}

void QSerialPortAdapter::burstEnded()
{
    // Bytes that came too early stand as the reply only when nothing followed.
    if (!m_early.isEmpty())
        hand(std::exchange(m_early, QByteArray()));
    if (m_receiver)
        m_receiver->lineSilent();
}

void QSerialPortAdapter::hand(const QByteArray &bytes)
{
    if (m_receiver)
        m_receiver->bytesArrived(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                 static_cast<int>(bytes.size()));
}

void QSerialPortAdapter::lineError(QSerialPort::SerialPortError error)
{
    // A device that went away (an adapter unplugged, the other end of a
    // pseudo-terminal closed) would otherwise keep signalling: close it and
    // tell the receiver, from the event loop rather than from inside the
    // port's own notification.
    if (!m_port.isOpen())
        return;
    // A hung-up device shows up as a resource error, or as reads that keep
    // failing without a cause; other line errors are not reported, as before.
    const bool gone = error == QSerialPort::ResourceError
                      || (error == QSerialPort::ReadError && hasHungUp(m_port.handle()));
    if (!gone)
        return;
    close();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_receiver)
                m_receiver->lineLost();
        },
        Qt::QueuedConnection);
}
