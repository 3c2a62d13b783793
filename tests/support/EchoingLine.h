// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/PseudoTerminal.h"

#include <QString>

#include <atomic>
#include <thread>

#include <poll.h>
#include <unistd.h>

// A pseudo-terminal whose far end sends back every byte it receives, as a
// loopback plug or a half-duplex adapter with no box behind it does. A
// program opens `path()` as its serial port.
class EchoingLine {
public:
    bool start(QString *error)
    {
        if (!m_pty.open(error))
            return false;
        m_thread = std::thread([this] { echo(); });
        return true;
    }
    QString path() const { return m_pty.path(); }

    ~EchoingLine()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void echo()
    {
        char bytes[256];
        while (!m_stop) {
            pollfd readable{m_pty.masterFd(), POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0 || !(readable.revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_pty.masterFd(), bytes, sizeof bytes);
            if (n > 0 && ::write(m_pty.masterFd(), bytes, static_cast<std::size_t>(n)) != n)
                return;
        }
    }

    PseudoTerminal m_pty;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
