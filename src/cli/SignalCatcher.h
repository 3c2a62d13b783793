// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// Catches SIGINT, SIGTERM and SIGHUP while it exists and hands each to
// `onSignal` on the event loop: the handler only writes the signal's number
// into a pipe (which is safe inside a signal handler), and a notifier on the
// pipe's other end reads it. The first `handled` signals go to `onSignal`
// (a run that finishes its chip on the first hears the second too); the
// next one ends the program at once, the way that signal does by default,
// for a run that does not stop. The earlier handlers come back when the
// catcher goes.
class SignalCatcher {
public:
    explicit SignalCatcher(int handled = 1);
    ~SignalCatcher();
    SignalCatcher(const SignalCatcher &) = delete;
    SignalCatcher &operator=(const SignalCatcher &) = delete;

    // False when the pipe or a handler could not be set up.
    bool isActive() const { return m_notifier != nullptr; }
    // Whether a signal has arrived, asked also where the event loop does not
    // run (a wait inside a system call, which the signal cuts short).
    static bool signalArrived();
    // Hands a signal that arrived to `onSignal` now, if the event loop has
    // not done so yet (the run ended while it waited outside the loop).
    void deliverPending() { readSignals(); }

    std::function<void(int signalNumber)> onSignal;

private:
    void readSignals();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
