// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/Packs.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <fcntl.h>
#include <numeric>
#include <poll.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The program's side of the box's pseudo-terminal, as plain blocking I/O
// with deadlines.
class PtyClient {
public:
    explicit PtyClient(const QString &path) : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~PtyClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PtyClient(const PtyClient &) = delete;
    PtyClient &operator=(const PtyClient &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool send(const Bytes &bytes) { return ::write(m_fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()); }

    // Whatever arrives until `count` bytes are there or `timeoutMs` passed.
    Bytes receive(std::size_t count, int timeoutMs = 5000)
    {
        Bytes got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < count) {
            const int left = timeoutMs - int(clock.elapsed());
            pollfd p{m_fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                break;
            std::uint8_t buffer[256];
            const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0)
                got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    // Whether the box's end went away (within `timeoutMs`).
    bool hungUp(int timeoutMs = 5000)
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLHUP | POLLERR));
    }

    // Bytes that arrive within `ms` (to show that nothing more comes).
    Bytes receiveFor(int ms) { return receive(4096, ms); }

private:
    int m_fd;
};

// A request with bytes 0..9 as given and a correct sum.
inline Bytes request(std::initializer_list<int> bytes)
{
    return summedRequest(bytes);
}

inline Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
