// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/SimulatedBox.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// How the box's line behaves in time.
struct LineTiming {
    // Pace the line at 57600 baud, 10 bits a byte, in both directions: a
    // request counts as received when its last byte would have arrived, and
    // each reply is written whole at the moment its last byte would have
    // left the box.
    bool paced = false;
    // The chip's write time, added before the reply to the data pack that
    // completes a page.
    int pageWriteMs = 0;
};

// The simulated box on the master side of a pseudo-terminal (or any file
// descriptor): cuts the incoming byte stream into 12-byte requests, lets the
// box answer each one, and writes the replies, paced and with the line
// faults (a reply split by a pause, extra bytes after a reply) when told.
//
// It runs either in the calling thread (`run`, the simulator program) or on
// a thread of its own (`start`, tests in the same process). Other threads
// reach the box only through `withBox`, which holds the box's lock.
class BoxLine {
public:
    static constexpr int kBaudRate = 57600;
    static constexpr int kBitsPerByte = 10;
    static constexpr int kSplitPauseMs = 150;
    static constexpr int kLateSurplusMs = 3;
    static constexpr int kByteGapMs = 1;
    static constexpr int kDoubledGapMs = 1;
    // Long enough that a program slowed down by a busy machine has taken the
    // reply before the stray byte comes: the two in one read are a garbled
    // one-byte reply, which is a different fault.
    static constexpr int kStrayDelayMs = 250;
    static constexpr std::uint8_t kStray = 0x55;
    static constexpr std::array<std::uint8_t, 9> kLookalikes{0x00, 0xFF, 0x55, 0xAA, 0x04, 0x0B, 0x10, 0x06, 0xA5};
    // How long the line stays quiet after a memory change before `onSettled`.
    static constexpr int kSettleMs = 200;

    // `fd` stays owned by the caller and is made non-blocking.
    BoxLine(SimulatedBox &box, int fd);
    ~BoxLine();
    BoxLine(const BoxLine &) = delete;
    BoxLine &operator=(const BoxLine &) = delete;

    // Before `run` or `start`.
    void setTiming(const LineTiming &timing) { m_timing = timing; }
    // Any time for the kinds tied to a request; before `run` or `start` for
    // UnplugAfterOpen, which the line keeps and watches for itself.
    void setFault(const BoxFault &fault);

    // Serves the line until `stop`; false when the line failed (see `error`).
    bool run();
    void start();
    // From any thread, and from a signal handler (it only sets a lock-free
    // flag and writes one byte to a pipe).
    void stop();
    QString error() const { return m_error; }

    // Bytes the box sends without being asked.
    void sendUnasked(const std::vector<std::uint8_t> &bytes);

    template <typename F>
    auto withBox(F f)
    {
        std::lock_guard<std::mutex> lock(m_boxMutex);
        return f(m_box);
    }

    // Runs on the line's thread when an Unplug fault takes the box away:
    // closes the old end (the descriptor being served) and returns the
    // descriptor of a new one to serve from then on, or -1 to stop serving.
    // Without it the line stops serving and `run` returns false.
    std::function<int()> onUnplug;

    // Runs on the line's thread with each request as it is taken, before
    // the box answers it.
    std::function<void(const std::vector<std::uint8_t> &request)> onRequest;

    // Runs on the line's thread, with the box locked, once the memory has
    // changed and the line has been quiet for kSettleMs, and when the line
    // stops after a change that was not settled yet.
    std::function<void(const SimulatedBox &)> onSettled;

private:
    using Clock = std::chrono::steady_clock;

    enum class Outcome { Served, Failed, Unplugged };
    Outcome answer(const std::vector<std::uint8_t> &request, Clock::time_point received);
    bool sendFaulty(BoxFault::Kind fault, std::vector<std::uint8_t> reply, Clock::time_point start);
    bool unplug();
    int watchForOpen();
    int pollTimeout(Clock::time_point unplugAt) const;
    bool sendFirstHalf(std::vector<std::uint8_t> &reply, const std::vector<std::uint8_t> &first,
                       Clock::time_point &start);
    bool sendAt(const std::vector<std::uint8_t> &bytes, Clock::time_point when);
    bool sleepUntil(Clock::time_point when);
    bool writeAll(const std::uint8_t *data, std::size_t count);
    void settle();
    Clock::duration bytesTime(std::size_t count) const;

    SimulatedBox &m_box;
    int m_fd;
    int m_stopPipe[2] = {-1, -1};
    LineTiming m_timing;
    std::mutex m_boxMutex;
    std::mutex m_writeMutex;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    bool m_unsettled = false;
    int m_unplugAfterOpenMs = -1; // an UnplugAfterOpen fault still to come
    Clock::time_point m_outFree{};
    QString m_error;
};
