// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SignalCatcher.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// The pipe and the state the handler reaches; one catcher at a time.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_caught = 0;  // signals that arrived
volatile std::sig_atomic_t g_handled = 1; // of them, the ones onSignal hears
std::array<struct sigaction, kSignals.size()> g_previous{};

void onSignalArrived(int signalNumber)
{
    if (g_caught >= g_handled) {
        // One more than the run hears: the signal's own default (ends the
        // program).
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    g_caught = g_caught + 1;
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}
} // namespace

SignalCatcher::SignalCatcher(int handled)
{
    if (g_pipe[0] >= 0 || ::pipe(g_pipe) != 0)
        return;
    for (int end : g_pipe) {
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    g_caught = 0;
    g_handled = handled;
    struct sigaction action {};
    action.sa_handler = onSignalArrived;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a SIGTERM does not cut into the SIGINT's count.
    for (int signalNumber : kSignals)
        sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readSignals(); });
}

SignalCatcher::~SignalCatcher()
{
    if (!m_notifier)
        return;
    m_notifier.reset();
    // The handler must be out of place before the pipe it writes to is closed.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    for (int &end : g_pipe) {
        ::close(end);
        end = -1;
    }
}

bool SignalCatcher::signalArrived()
{
    return g_caught != 0;
}

void SignalCatcher::readSignals()
{
    unsigned char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1) {
        if (onSignal)
            onSignal(number);
    }
}
