// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {
int g_signalWriter = -1;

std::function<void()> &firstOnSignal()
{
    static std::function<void()> first;
    return first;
}

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so the
// signal number goes as one byte to the notifier in the event loop.
void noteSignal(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalWriter, &byte, 1);
}
} // namespace

void beforeQuittingOnSignal(std::function<void()> first)
{
    firstOnSignal() = std::move(first);
}

void quitOnStopSignals(QCoreApplication &app)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // Set before the handlers are installed below, so noteSignal never writes to -1.
    g_signalWriter = ends[1];
    const int reader = ends[0];
    auto *notifier = new QSocketNotifier(reader, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [reader, &app] {
        unsigned char signal = 0;
        if (::read(reader, &signal, 1) != 1)
            return;
        // Taken out before it runs, so a second signal skips it and only calls exit again.
        if (const std::function<void()> first = std::exchange(firstOnSignal(), {}))
            first();
        // The shell's convention for a death by signal: SIGTERM, 15, gives exit code 143.
        app.exit(128 + signal);
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
