// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/SerialPort.h"
#include "serial/SerialDevice.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <map>

// The link's serial port on a real device through QSerialPort, on the GUI
// thread's event loop.
//
// Opens the device of a port name (see PortMapping.h) at 57600 baud, 8 data
// bits, no parity, one stop bit, no flow control, and de-asserts DTR and RTS
// right after opening (a device without modem lines, such as a
// pseudo-terminal, refuses that, which does not fail the open). Each write is
// handed to the device at once.
//
// Received bytes are taken out of the port as soon as it reports them and
// handed to the receiver from the event loop, so that they keep coming while
// a handler runs a modal loop (a message box): nothing waits in the port
// until the handler returns. More than 100 ms without a byte after some
// arrived is reported as the end of a burst.
//
// Bytes that cannot be the reply to the request just written are kept from
// the receiver:
// - bytes received before the request was handed to the device (surplus of
//   the previous reply, noise) are dropped when it is written;
// - on a serial line a request takes 2.08 ms on the wire, and no reply can
//   begin sooner: bytes received within that time are set aside, dropped as
//   soon as any later byte comes, and handed over only if the line then
//   stays silent to the end of the burst (a USB device without a real
//   serial line behind it may answer that fast). A pseudo-terminal has no
//   wire time, so there only the first rule applies.
//
// A real serial device (not a pseudo-terminal) is asked for low latency
// when it opens (see SerialDevice.h); a driver that refuses is used as it is.
//
// A device that fails under the program (an unplugged USB adapter, the far
// end of a pseudo-terminal closed) is closed, and the receiver is told.
class QSerialPortAdapter : public QObject, public SerialPort {
    Q_OBJECT
public:
    static constexpr int kBaudRate = 57600;
    // The end of a burst: the first moment the line has been silent for
    // more than 100 ms.
    static constexpr int kSilenceMs = 101;
    // A 12-byte request at 57600 baud, 10 bits a byte.
    static constexpr std::chrono::microseconds kRequestWireTime{12 * 10 * 1'000'000 / kBaudRate};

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
    // The device an open of `portName` would use now.
    QString deviceFor(const QString &portName) const;
    // The device the last open used.
    QString devicePath() const { return m_device; }

    // How the devices opened from now on are taken (Detect unless told).
    void setLineKind(LineKind kind) { m_lineKind = kind; }
    // Whether the open device takes wire time to carry a request.
    bool hasWireTime() const { return m_wireTime; }
    // What the last open's request for low latency came to.
    LowLatency lowLatency() const { return m_lowLatency; }

private:
    using Clock = std::chrono::steady_clock;
    struct Received {
        quint64 request;     // the number of the latest request when the bytes came
        Clock::time_point at;
        QByteArray bytes;
    };

    void readAvailable();
    void deliver(const Received &received);
    void burstEnded();
    void hand(const QByteArray &bytes);
    bool setModemLine(bool (QSerialPort::*set)(bool), bool on);
    void lineError(QSerialPort::SerialPortError error);
    void forgetReceived();

    QSerialPort m_port;
    QTimer m_silence;
    QString m_device;
    SerialReceiver *m_receiver = nullptr;
    std::map<QString, QString> m_overrides;
    LineKind m_lineKind = LineKind::Detect;
    bool m_wireTime = false;
    LowLatency m_lowLatency = LowLatency::Skipped;
    quint64 m_requests = 0;
    Clock::time_point m_handedOver{};
    QByteArray m_early; // bytes within the wire time of the latest request
};
