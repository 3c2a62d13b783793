// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/BoxLine.h"

#include "core/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#ifdef __linux__
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#endif

namespace {
// Serves the simulated box on a descriptor. One loop polls for input, a stop and the program's
// open, gathers bytes into requests and passes each to the box under its lock. The reply goes
// through a step that applies the line fault, then to sends that wait for their due moment and
// write. Two running times, for the input and the output direction, carry the pacing from one
// exchange to the next. A stop leaves a byte in a pipe that the waits also poll; it is drained
// only when the loop has ended, so nested waits see it too.
void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}
} // namespace

BoxLine::BoxLine(SimulatedBox &box, int fd) : m_box(box), m_fd(fd)
{
    if (::pipe(m_stopPipe) == 0) {
        // The read end must not block because `run` drains it until nothing is left; the write end
        // must not because `stop` may run in a signal handler.
        setNonBlocking(m_stopPipe[0]);
        setNonBlocking(m_stopPipe[1]);
    }
    setNonBlocking(m_fd);
}

BoxLine::~BoxLine()
{
    // The thread has to be joined before the pipe closes, since its waits poll the read end. The
    // served descriptor is left to its owner.
    stop();
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

void BoxLine::setFault(const BoxFault &fault)
{
    if (fault.kind == BoxFault::Kind::UnplugAfterOpen) {
        m_unplugAfterOpenMs = fault.delayMs;
        // The line keeps this kind for itself, so the box gets a fault of kind None.
        withBox([](SimulatedBox &box) { box.setFault({}); });
        return;
    }
    withBox([&](SimulatedBox &box) { box.setFault(fault); });
}

int BoxLine::watchForOpen()
{
    // The program opening the pseudo-terminal shows as an open event on its
    // path (the line's own end was opened before the watch began).
#ifdef __linux__
    char path[256];
    // A negative delay means no such fault is pending. A descriptor that is not a pseudo-terminal
    // master has no path to watch, and the line is then served without the watch.
    if (m_unplugAfterOpenMs < 0 || ::ptsname_r(m_fd, path, sizeof path) != 0)
        return -1;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0 && ::inotify_add_watch(watch, path, IN_OPEN) < 0) {
        ::close(watch);
        return -1;
    }
    return watch;
#else
    return -1;
#endif
}

int BoxLine::pollTimeout(Clock::time_point unplugAt) const
{
    // With a change not yet settled, the poll running out is what shows that the line was quiet;
    // otherwise -1 waits without limit.
    int timeout = m_unsettled ? kSettleMs : -1;
    if (unplugAt != Clock::time_point::max()) {
        using namespace std::chrono;
        // The cast drops the fraction, so 1 ms is added to avoid waking early: 4.6 ms left gives
        // 5. The clamp below matters because a negative timeout would wait for ever.
        const auto left = duration_cast<milliseconds>(unplugAt - Clock::now()).count() + 1;
        const int leftMs = static_cast<int>(std::max<long long>(0, left));
        timeout = timeout < 0 ? leftMs : std::min(timeout, leftMs);
    }
    return timeout;
}

void BoxLine::start()
{
    m_thread = std::thread([this] { run(); });
}

void BoxLine::stop()
{
    // The flag ends the loops that test it between steps; the byte wakes a thread that sleeps in a
    // poll.
    m_stopRequested = true;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(m_stopPipe[1], &wake, 1);
}

BoxLine::Clock::duration BoxLine::bytesTime(std::size_t count) const
{
    if (!m_timing.paced)
        return Clock::duration::zero();
    using namespace std::chrono;
    // Multiplying before dividing keeps the precision: one byte takes about 173.6 microseconds, a
    // 12-byte request 2.08 ms.
    return duration_cast<Clock::duration>(nanoseconds(1'000'000'000LL * kBitsPerByte * static_cast<long long>(count) / kBaudRate));
}

bool BoxLine::run()
{
#ifdef __linux__
    // Wake-ups within a microsecond, so that the paced line keeps its speed.
    ::prctl(PR_SET_TIMERSLACK, 1000UL);
#endif
    std::vector<std::uint8_t> request;
    request.reserve(SimulatedBox::kRequestSize);
    Clock::time_point inFree = Clock::now();
    m_outFree = inFree;
    bool ok = true;
    int openWatch = watchForOpen();
    Clock::time_point unplugAt = Clock::time_point::max();
    while (!m_stopRequested) {
        pollfd fds[3] = {{m_fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}, {openWatch, POLLIN, 0}};
        const int ready = ::poll(fds, openWatch >= 0 ? 3 : 2, pollTimeout(unplugAt));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            m_error = failedCallText("poll");
            ok = false;
            break;
        }
        if (fds[1].revents)
            break;
        if (openWatch >= 0 && fds[2].revents) {
            // The program opened the line: the box goes away after the delay.
            unplugAt = Clock::now() + std::chrono::milliseconds(m_unplugAfterOpenMs);
            ::close(openWatch);
            // Only the first open counts. With -1 here the next poll leaves out the third entry.
            openWatch = -1;
            continue;
        }
        // Tested after each wake-up, not just on a timeout, so a busy line cannot put the
        // unplugging off.
        if (Clock::now() >= unplugAt) {
            unplugAt = Clock::time_point::max();
            m_unplugAfterOpenMs = -1;
            request.clear(); // a part of a request goes with the old end
            ok = unplug();
            if (!ok)
                break;
            continue;
        }
        if (ready == 0) {
            settle();
            continue;
        }
        // Input that is still waiting is read before a hang-up ends the loop.
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL) && !(fds[0].revents & POLLIN)) {
            m_error = QStringLiteral("the line was closed");
            ok = false;
            break;
        }
        std::uint8_t buffer[4096];
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0) {
            m_error = count < 0 ? failedCallText("read") : QStringLiteral("the line was closed");
            ok = false;
            break;
        }
        // Each byte arrives one byte time after the previous one at the earliest.
        const Clock::time_point now = Clock::now();
        for (ssize_t i = 0; i < count && ok && !m_stopRequested; ++i) {
            // Twelve bytes read together on an idle paced line count as arrived 2.08 ms from now.
            // Without pacing the byte time is zero and they count as arrived at once.
            inFree = std::max(inFree, now) + bytesTime(1);
            request.push_back(buffer[i]);
            // A request may be spread over several reads, so a partial one stays in `request` for
            // the next turn; one read may also hold several.
            if (request.size() == SimulatedBox::kRequestSize) {
                const Outcome outcome = answer(request, inFree);
                request.clear();
                if (outcome == Outcome::Unplugged) {
                    // Whatever else the old end held is gone with it.
                    ok = unplug();
                    break;
                }
                // Failed on a stop during a paced wait, or a failed write.
                ok = outcome == Outcome::Served || m_stopRequested;
            }
        }
        if (!ok)
            break;
    }
    if (openWatch >= 0)
        ::close(openWatch);
    // A change made just before the end is still reported, also when the line failed.
    if (m_unsettled)
        settle();
    char drained[16];
    // A byte or flag left over would end the next `run` at once.
    while (::read(m_stopPipe[0], drained, sizeof drained) > 0) {
    }
    m_stopRequested = false;
    return ok;
}

BoxLine::Outcome BoxLine::answer(const std::vector<std::uint8_t> &request, Clock::time_point received)
{
    if (onRequest)
        onRequest(request);
    SimulatedBox::Reply reply;
    SimulatedBox::LastRequest last;
    {
        std::lock_guard<std::mutex> lock(m_boxMutex);
        // Comparing the count before and after, under one lock, shows whether this very request
        // changed the memory.
        const int changes = m_box.memoryChanges();
        reply = m_box.handle(request.data(), static_cast<int>(request.size()));
        last = m_box.lastRequest();
        m_unsettled = m_unsettled || m_box.memoryChanges() != changes;
    }
    if (last.delivery == BoxFault::Kind::Unplug)
        return Outcome::Unplugged;
    if (reply.empty())
        return Outcome::Served;
    // A reply starts only when its request is in and the previous reply is out, so replies do not
    // overlap.
    Clock::time_point start = std::max(received, m_outFree);
    if (last.wrotePage)
        start += std::chrono::milliseconds(m_timing.pageWriteMs);
    // The sending time is taken off here because `sendFaulty` adds it again. With 9900 ms and one
    // paced byte, the start is about 9899.83 ms after the request.
    if (last.delivery == BoxFault::Kind::LateReply) // the whole reply is out at the delay
        start = std::max(start, received + std::chrono::milliseconds(last.delayMs) - bytesTime(reply.size()));
    return sendFaulty(last.delivery, std::move(reply), start) ? Outcome::Served : Outcome::Failed;
}

bool BoxLine::sendFaulty(BoxFault::Kind fault, std::vector<std::uint8_t> reply, Clock::time_point start)
{
    using std::chrono::milliseconds;
    using Kind = BoxFault::Kind;
    // This first switch reshapes the reply or sends part of it ahead; the second one, after the
    // common send, adds what follows. Kinds in neither go out unchanged.
    switch (fault) {
    case Kind::SplitReply:
        if (!sendFirstHalf(reply, {}, start))
            return false;
        break;
    case Kind::ExtraBytes: {
        // The copy is needed because a vector cannot insert a range of its own elements.
        const SimulatedBox::Reply copy = reply;
        reply.insert(reply.end(), copy.begin(), copy.end());
        break;
    }
    case Kind::NoiseInFront:
        reply.insert(reply.begin(), {0x00, 0xFF});
        break;
    case Kind::LookalikeNoise:
        reply.insert(reply.begin(), kLookalikes.begin(), kLookalikes.end());
        break;
    case Kind::StrayThenSplit:
        if (!sendFirstHalf(reply, {kStray}, start))
            return false;
        break;
    case Kind::BytePerWrite:
        for (std::uint8_t byte : reply) {
            // The time is added before the send, as a byte is written at the moment it would be
            // complete.
            start += m_timing.paced ? bytesTime(1) : Clock::duration(milliseconds(kByteGapMs));
            if (!sendAt({byte}, start))
                return false;
        }
        return true;
    default:
        break;
    }
    const Clock::time_point end = start + bytesTime(reply.size());
    if (!sendAt(reply, end))
        return false;
    switch (fault) {
    case Kind::LateSurplus:
        return sendAt({0x55, 0x04}, end + milliseconds(kLateSurplusMs) + bytesTime(2));
    case Kind::DoubledReply:
        // A longer reply gets no copy and counts as sent.
        return reply.size() != 1 || sendAt(reply, end + milliseconds(kDoubledGapMs) + bytesTime(1));
    case Kind::StrayByte:
        return sendAt({kStray}, end + milliseconds(kStrayDelayMs) + bytesTime(1));
    default:
        return true;
    }
}

bool BoxLine::sendFirstHalf(std::vector<std::uint8_t> &reply, const std::vector<std::uint8_t> &first,
                            Clock::time_point &start)
{
    // `first` and the reply's first half go now; the rest, left in `reply`,
    // after a pause of more than 100 ms.
    const std::size_t half = reply.size() / 2;
    std::vector<std::uint8_t> part(first.size() + half);
    std::copy(first.begin(), first.end(), part.begin());
    std::copy(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(half),
              part.begin() + static_cast<std::ptrdiff_t>(first.size()));
    if (!part.empty()) {
        start += bytesTime(part.size());
        if (!sendAt(part, start))
            return false;
    }
    // `start` belongs to the caller, which times the rest of the reply from the end of the pause.
    start += std::chrono::milliseconds(kSplitPauseMs);
    reply.erase(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(half));
    return true;
}

bool BoxLine::unplug()
{
    const int next = onUnplug ? onUnplug() : -1;
    // Writers hold this lock for a whole buffer, so the descriptor does not change in the middle
    // of one.
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_fd = next;
    if (m_fd < 0) {
        m_error = QStringLiteral("the box was unplugged");
        return false;
    }
    setNonBlocking(m_fd);
    return true;
}

bool BoxLine::sendAt(const std::vector<std::uint8_t> &bytes, Clock::time_point when)
{
    if (!sleepUntil(when))
        return false;
    // The planned moment is kept, not the actual one, so a late wake-up does not push back the
    // replies after it.
    m_outFree = when;
    return writeAll(bytes.data(), bytes.size());
}

bool BoxLine::sleepUntil(Clock::time_point when)
{
    // A sleeping thread wakes up late by a fraction of a millisecond, which
    // on a paced line adds up over thousands of exchanges. Sleep until just
    // before the moment, then wait out the rest awake.
    constexpr auto kSpin = std::chrono::microseconds(400);
    for (;;) {
        const auto left = when - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        if (left <= kSpin) {
            while (Clock::now() < when) {
                if (m_stopRequested)
                    return false;
            }
            return true;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left - kSpin).count();
        const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        // Sleeping in a poll on the stop pipe lets `stop` cut the wait short. After a timeout or a
        // signal the loop measures the time left again.
        pollfd stopper{m_stopPipe[0], POLLIN, 0};
        if (::ppoll(&stopper, 1, &wait, nullptr) > 0)
            return false;
    }
}

bool BoxLine::writeAll(const std::uint8_t *data, std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    while (count > 0) {
        const ssize_t written = ::write(m_fd, data, count);
        if (written > 0) {
            // A write may take only part of the buffer; the loop goes on with the rest.
            data += written;
            count -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            m_error = failedCallText("write");
            return false;
        }
        // The other side is not reading yet: wait for room, or for a stop.
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) > 0 && fds[1].revents)
            return false;
    }
    return true;
}

void BoxLine::sendUnasked(const std::vector<std::uint8_t> &bytes)
{
    // These bytes go out at once, without pacing, and leave `m_outFree` as it is.
    writeAll(bytes.data(), bytes.size());
}

void BoxLine::settle()
{
    // Cleared even without a callback, or the poll would keep timing out every 200 ms.
    m_unsettled = false;
    if (onSettled) {
        std::lock_guard<std::mutex> lock(m_boxMutex);
        onSettled(m_box);
    }
}
