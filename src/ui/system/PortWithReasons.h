// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/SerialPort.h"

#include <QString>

#include <functional>
#include <utility>

// The serial port as the window hands it to the logic: every call goes on to
// the real port; when an open fails, the reason is looked up at once (while
// it is still true) and kept until the window shows the failure's message.
class PortWithReasons : public SerialPort {
public:
    using Explain = std::function<QString(const QString &portName)>;

    PortWithReasons(SerialPort &port, Explain explain) : m_port(port), m_explain(std::move(explain)) {}

    bool open(const QString &portName) override
    {
        m_reason.clear();
        if (m_port.open(portName))
            return true;
        if (m_explain)
            m_reason = m_explain(portName);
        return false;
    }
    void close() override { m_port.close(); }
    bool write(const std::uint8_t *data, int count) override { return m_port.write(data, count); }
    bool setDtr(bool on) override { return m_port.setDtr(on); }
    bool setRts(bool on) override { return m_port.setRts(on); }
    void setReceiver(SerialReceiver *receiver) override { m_port.setReceiver(receiver); }

    // Why the last open failed, once; empty when it did not or nobody knows.
    QString takeReason() { return std::exchange(m_reason, QString()); }

private:
    SerialPort &m_port;
    Explain m_explain;
    QString m_reason;
};
