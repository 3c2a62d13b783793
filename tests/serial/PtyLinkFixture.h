// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Link.h"
#include "link/Operation.h"
#include "link/QtLinkClock.h"
#include "serial/QSerialPortAdapter.h"
#include "sim/BoxOnPty.h"
#include "support/RecordingEvents.h"
#include "texts/Texts.h"

#include <QSettings>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <numeric>
#include <vector>

using Frame = std::vector<std::uint8_t>;
using Frames = std::vector<Frame>;

// The link's clock with a short watchdog (unless told otherwise) and no
// blocking settling waits.
class QuickClock : public QtLinkClock {
public:
    static constexpr int kWatchdogMs = 1000;
    explicit QuickClock(int watchdogMs = kWatchdogMs) : QtLinkClock(watchdogMs) {}
    void blockingWait(int) override {}
};

// Counts what the port hands to the link, on its way there.
//
// Given `awaited` (the shape of the reply the link waits for, if any), it
// also counts the waits for a reply without a sum in which the reply did
// not come alone: a byte in front of it, or more bytes than the reply in
// the wait. The program takes such a reply as garbled even when the
// success code is among the bytes.
struct ReceiverTap : SerialReceiver {
    SerialReceiver *next = nullptr;
    int bytes = 0;
    bool inBurst = false; // bytes came and the silence after them not yet
    std::function<std::optional<ReplyShape>()> awaited;
    int crowdedReplies = 0;

    void bytesArrived(const std::uint8_t *data, int count) override
    {
        bytes += count;
        inBurst = true;
        watch(data, count);
        next->bytesArrived(data, count);
    }
    void lineSilent() override
    {
        inBurst = false;
        next->lineSilent();
    }
    void lineLost() override
    {
        inBurst = false;
        next->lineLost();
    }

private:
    void watch(const std::uint8_t *data, int count)
    {
        const std::optional<ReplyShape> shape = awaited ? awaited() : std::nullopt;
        if (!shape || shape->summed) {
            m_wait.clear();
            return;
        }
        m_wait.insert(m_wait.end(), data, data + count);
        const std::size_t length = static_cast<std::size_t>(shape->length);
        const bool alone = m_wait.front() == shape->successCode && m_wait.size() <= length;
        if (!alone)
            ++crowdedReplies;
        if (!alone || m_wait.size() == length)
            m_wait.clear();
    }

    std::vector<std::uint8_t> m_wait; // bytes of the present wait
};

// The reply the link waits for according to its state, if any.
inline std::optional<ReplyShape> awaitedBy(const LinkState &state)
{
    if (!state.AwaitingReply)
        return std::nullopt;
    for (const OperationInfo &info : kOperations) {
        if (state.*(info.flag))
            return awaitedReply(info.op, state.SendBuf[0]);
    }
    return std::nullopt;
}

// Points COMn at a device in a settings file of its own.
struct PortSettings {
    QTemporaryDir dir;
    PortSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path()); }
    void map(int n, const QString &device)
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, Text(TextKey::SRegistrySection));
        settings.setValue(QStringLiteral("Ports/COM%1").arg(n), device);
    }
};

// The real adapter and the link, with recording windows whose dialogs clear
// the link state when they close, and a reply handler per exchange.
struct SerialLinkFixture {
    PortSettings settings;
    QSerialPortAdapter port;
    QuickClock clock;
    RecordingWindows windows;
    RecordingEvents events{windows};
    LinkState state;
    Link link{state, port, clock, events};
    ReceiverTap tap;
    Frames replies;
    std::function<void()> onReadEnd; // called when readBlocks has its last reply

    SerialLinkFixture()
    {
        windows.onClose = [this](Dialog) {
            link.clearReply();
            link.clearOperationState();
        };
        tap.next = &link;
        port.setReceiver(&tap);
    }

    // The exchange is over and the line quiet: every byte of the last
    // burst has been through the framer.
    bool settled() const { return !state.AwaitingReply && !tap.inBurst; }

    // Sends `request` (bytes 0..9; the sum is added) for `op`; the reply
    // handler records the reply and ends the exchange.
    void send(Operation op, const TPack &request)
    {
        link.setReplyHandler(op, [this, op](const std::uint8_t *data, int count) {
            replies.emplace_back(data, data + count);
            link.setAwaiting(op, false);
            link.stopWatchdog();
        });
        issue(op, request);
    }

    // Sends `requests` for `op` one after the other, each next one from
    // inside the handler of the reply before, as the engines do.
    void chain(Operation op, std::vector<TPack> requests)
    {
        link.setReplyHandler(op, [this, op, requests](const std::uint8_t *data, int count) {
            replies.emplace_back(data, data + count);
            link.setAwaiting(op, false);
            link.stopWatchdog();
            if (replies.size() < requests.size())
                issue(op, requests[replies.size()]);
        });
        issue(op, requests.front());
    }

    // Reads `blocks` blocks from address 0 of a 64 KiB I2C chip the way the
    // read engine does: each next request goes out from inside the handler
    // of the reply before; a reply that is not block data ends the read.
    void readBlocks(int blocks)
    {
        link.setReplyHandler(Operation::Read, [this, blocks](const std::uint8_t *data, int count) {
            replies.emplace_back(data, data + count);
            link.setAwaiting(Operation::Read, false);
            link.stopWatchdog();
            const int next = static_cast<int>(replies.size());
            if (data[0] == 4 && next < blocks)
                issue(Operation::Read, blockRead(8 * next));
            else if (onReadEnd)
                onReadEnd();
        });
        issue(Operation::Read, blockRead(0));
    }

    static TPack blockRead(int address)
    {
        return {4, std::uint8_t(address >> 8), std::uint8_t(address), 0, 0, 0, 2, 2, 0, 0, 0, 0};
    }

private:
    void issue(Operation op, const TPack &request)
    {
        state.SendBuf = request;
        link.sumRequest();
        link.setAwaiting(op, true);
        link.startWatchdog();
        link.sendRequest();
    }
};

// Runs the event loop as the program does (QTRY's polling sleeps between its
// passes, so that replies would pile up) until `done` holds or `timeoutMs`
// passed; whether `done` holds.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    if (!done())
        loop.exec();
    return done();
}

// Every 8-byte stretch of the memory looks different.
inline void fillWithPattern(SimulatedBox &box)
{
    for (std::size_t i = 0; i < box.memory().size(); ++i)
        box.memory()[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
}

// What a box with the patterned memory answers to a block read.
inline Frame patternReply(int address)
{
    TPack request = SerialLinkFixture::blockRead(address);
    const int sum = std::accumulate(request.begin(), request.begin() + 10, 0);
    request[10] = std::uint8_t(sum >> 8);
    request[11] = std::uint8_t(sum);
    SimulatedBox reference;
    fillWithPattern(reference);
    return reference.handle(request.data(), 12);
}

// The link against a box line with the patterned memory on a
// pseudo-terminal in this process, with COM1 mapped to the pseudo-terminal.
struct PtyLinkFixture : SerialLinkFixture {
    SimulatedBox box;
    BoxOnPty sim{box};

    // Starts the box with `fault` and opens COM1 through the link.
    bool up(const BoxFault &fault = {}, const LineTiming &timing = {})
    {
        fillWithPattern(box);
        QString error;
        if (!sim.start(timing, fault, &error))
            return false;
        settings.map(1, sim.path());
        link.openPortNumber(1);
        return state.PortOpen;
    }

    ~PtyLinkFixture() { port.close(); }
};
