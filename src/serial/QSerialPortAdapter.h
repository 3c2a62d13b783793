#pragma once

#include "link/SerialPort.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <map>

// The link's serial port on a real device through QSerialPort, on the GUI
// thread's event loop.
//
// Opens the device of a port name (see PortMapping.h) at 57600 baud, 8 data
// bits, no parity, one stop bit, no flow control, and de-asserts DTR and RTS
// right after opening (a device without modem lines, such as a
// pseudo-terminal, refuses that, which does not fail the open). Writes are
// queued and sent by the event loop. Received bytes go to the receiver as
// each read brings them; more than 100 ms without a byte after some arrived
// is reported as the end of a burst. The framing into replies is the link's.
class QSerialPortAdapter : public QObject, public SerialPort {
    Q_OBJECT
public:
    static constexpr int kBaudRate = 57600;
    // The end of a burst: the first moment the line has been silent for
    // more than 100 ms.
    static constexpr int kSilenceMs = 101;

    explicit QSerialPortAdapter(QObject *parent = nullptr);
    ~QSerialPortAdapter() override;

    bool open(const QString &portName) override;
    void close() override;
    bool write(const std::uint8_t *data, int count) override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    void setReceiver(SerialReceiver *receiver) override { m_receiver = receiver; }

    bool isOpen() const { return m_port.isOpen(); }

    // For this run only, `portName` ("COM1") opens `device` whatever the
    // settings and the plugged-in adapters say (the simulator started by
    // the run script, for example).
    void setDeviceOverride(const QString &portName, const QString &device) { m_overrides[portName] = device; }
    // The device the last open used.
    QString devicePath() const { return m_device; }

private:
    void readAvailable();
    bool setModemLine(bool (QSerialPort::*set)(bool), bool on);
    void lineError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QTimer m_silence;
    QString m_device;
    SerialReceiver *m_receiver = nullptr;
    std::map<QString, QString> m_overrides;
};
