// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PtyLinkFixture.h"

#include "chips/ChipCatalogue.h"
#include "programmer/Programmer.h"
#include "ui/presenter/WindowCommands.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>

// The whole logic of the program on the real serial adapter, against the
// simulated box on a pseudo-terminal that the settings map to COM1, with
// recording windows whose dialogs clear the link state when they close.
// Every byte the adapter hands to the link passes the tap.
struct ProgrammerOnPty {
    PortSettings settings;
    SimulatedBox box;
    BoxOnPty sim{box};
    QSerialPortAdapter port;
    QuickClock clock;
    RecordingWindows windows;
    RecordingEvents events{windows};
    Programmer programmer{port, clock, events};
    ReceiverTap tap;
    // Runs inside each message box, while it is open.
    std::function<void()> whileMessageOpen;

    explicit ProgrammerOnPty(int watchdogMs = QuickClock::kWatchdogMs) : clock(watchdogMs)
    {
        windows.onClose = [this](Dialog) {
            programmer.clearLinkState();
            if (m_loop && m_endAtClose)
                m_loop->quit();
        };
        windows.onMessage = [this](const RecordingWindows::Message &) {
            if (whileMessageOpen)
                whileMessageOpen();
            if (m_loop)
                m_loop->quit();
        };
        tap.next = &programmer.receiver();
        tap.awaited = [this] { return awaitedBy(programmer.state()); };
        port.setReceiver(&tap);
    }

    ~ProgrammerOnPty()
    {
        port.close();
        sim.stop();
    }

    // Starts the box and chooses COM1 as the user does.
    bool up(LineTiming timing, LineKind kind)
    {
        return start(timing, kind, BoxFault{}) && reopen();
    }

    // Starts the box with `fault` and points COM1 at it, without opening it.
    bool start(LineTiming timing, LineKind kind, const BoxFault &fault)
    {
        QString error;
        if (!sim.start(timing, fault, &error))
            return false;
        port.setLineKind(kind);
        settings.map(1, sim.path());
        return true;
    }

    // Chooses COM1 again, mapped to wherever the box is now.
    bool reopen()
    {
        settings.map(1, sim.path());
        windows.markPort(1);
        programmer.openPortNumber(1);
        return programmer.state().PortOpen;
    }

    void select(const char *chipItem) { chooseChip(programmer, windows, *findChip(chipItem)); }

    // Starts an operation and runs the event loop, as the program does, until
    // it has shown its message; false when none came within `timeoutMs`.
    bool run(const std::function<void(Programmer &)> &start, int timeoutMs = 10000)
    {
        const std::size_t before = windows.messages.size();
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        start(programmer);
        if (windows.messages.size() == before)
            loop.exec();
        m_loop = nullptr;
        return windows.messages.size() > before;
    }

    // Starts an operation and runs the event loop until it has shown its
    // message or closed its dialog (an operation may end without a message);
    // false when neither came within `timeoutMs`.
    bool runToEnd(const std::function<void(Programmer &)> &start, int timeoutMs = 10000)
    {
        const std::size_t closedBefore = windows.closed.size();
        m_endAtClose = true;
        const bool messaged = run(start, timeoutMs);
        m_endAtClose = false;
        return messaged || windows.closed.size() > closedBefore;
    }

    QString lastText() const { return windows.lastMessage().text; }

    bool linkIdle() const
    {
        const LinkState &s = programmer.state();
        return !s.AwaitingReply && !s.Erasing && !s.Writing && !s.Reading && !s.Verifying && !s.RegReading
               && !s.RegWriting && !s.BlankChecking;
    }

    SimulatedBox::Memory chip() { return sim.line().withBox([](SimulatedBox &b) { return b.memory(); }); }

private:
    QEventLoop *m_loop = nullptr;
    bool m_endAtClose = false;
};
