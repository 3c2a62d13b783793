// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawClient.h"

#include "sim/BoxOnPty.h"
#include "sim/SimulatedBox.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

// Times `blocks` eight-byte block reads over a simulated box's pseudo-terminal, one exchange at a
// time. Each request goes out only after the previous reply's loop has ended, so no two overlap.
// Setup and teardown stay outside the clock.
double rawClientReadSeconds(LineTiming timing, int blocks)
{
    SimulatedBox box;
    BoxOnPty sim(box);
    QString error;
    if (!sim.start(timing, BoxFault{}, &error)) {
        std::fprintf(stderr, "zazovod-bench: no pseudo-terminal: %s\n", qPrintable(error));
        std::exit(1);
    }

    const int fd = ::open(sim.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);

    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < blocks; ++b) {
        const int address = 8 * b;
        // The address goes high byte first: block 8191 starts at 65528, sent as 0xFF, 0xF8.
        std::array<std::uint8_t, 12> request{4, std::uint8_t(address >> 8), std::uint8_t(address), 0, 0, 0, 2, 2, 0, 0};
        // Summed while bytes 10 and 11 are still zero; they then take the sum, high byte first.
        const std::uint16_t sum = packSum(request.data());
        request[10] = std::uint8_t(sum >> 8);
        request[11] = std::uint8_t(sum);
        if (::write(fd, request.data(), request.size()) != 12)
            break;
        std::array<std::uint8_t, 12> reply{};
        std::size_t got = 0;
        // One read may return only part of a reply, so the pieces are gathered up to twelve bytes.
        while (got < reply.size()) {
            const ssize_t n = ::read(fd, reply.data() + got, reply.size() - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    sim.stop();
    return seconds;
}
