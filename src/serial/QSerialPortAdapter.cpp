#include "serial/QSerialPortAdapter.h"

#include "serial/PortMapping.h"

QSerialPortAdapter::QSerialPortAdapter(QObject *parent) : QObject(parent)
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(kSilenceMs);
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (m_receiver)
            m_receiver->lineSilent();
    });
    connect(&m_port, &QSerialPort::readyRead, this, &QSerialPortAdapter::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QSerialPortAdapter::lineError);
}

QSerialPortAdapter::~QSerialPortAdapter()
{
    close();
}

bool QSerialPortAdapter::open(const QString &portName)
{
    const auto overridden = m_overrides.find(portName);
    m_device = overridden != m_overrides.end() ? overridden->second : portDevice(portName);
    if (m_device.isEmpty())
        return false;
    m_port.setPortName(m_device);
    m_port.setBaudRate(kBaudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    setDtr(false);
    setRts(false);
    return true;
}

void QSerialPortAdapter::close()
{
    m_silence.stop();
    if (m_port.isOpen())
        m_port.close();
}

bool QSerialPortAdapter::write(const std::uint8_t *data, int count)
{
    if (!m_port.isOpen() || count <= 0)
        return false;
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
    const QByteArray bytes = m_port.readAll();
    if (bytes.isEmpty())
        return;
    m_silence.start();
    if (m_receiver)
        m_receiver->bytesArrived(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                 static_cast<int>(bytes.size()));
}

void QSerialPortAdapter::lineError(QSerialPort::SerialPortError error)
{
    // A device that went away (an adapter unplugged) would otherwise keep
    // signalling; close it. Writes are then refused, and the reply watchdog
    // tells the user. Other line errors are not reported, as before.
    if (error == QSerialPort::ResourceError)
        close();
}
