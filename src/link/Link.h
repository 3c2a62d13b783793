// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkClock.h"
#include "link/LinkState.h"
#include "link/Operation.h"
#include "link/OperationEvents.h"
#include "link/Outcome.h"
#include "link/PortFailure.h"
#include "link/ReplyFramer.h"
#include "link/SerialPort.h"

#include <array>
#include <cstdint>
#include <functional>

// The programmer link: the pack primitives, the receive dispatch, the reply
// watchdog, and opening and choosing the serial port. The engines build
// their requests in `state().SendBuf`, set their flag and register a reply
// handler per operation; what happens is reported to the front end's
// events.
class Link : public SerialReceiver {
public:
    // A reply handler gets the received reply and its length, at least 1;
    // it never reads past `count` bytes.
    using ReplyHandler = std::function<void(const std::uint8_t *Buffer, int count)>;

    Link(LinkState &state, SerialPort &port, LinkClock &clock, OperationEvents &events);
    ~Link() override;
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    LinkState &state() { return m_state; }
    const LinkState &state() const { return m_state; }

    // Pack primitives.
    void sumRequest();
    void sendRequest();
    void copyReplyToRequest();
    bool replySumMatches() const;
    void clearReply();
    void clearOperationState();

    // Receive dispatch and watchdog.
    void setReplyHandler(Operation op, ReplyHandler handler);
    // Called instead of the reply handler when the reply to `op` arrived
    // garbled: a status byte or register reply that cannot be told from
    // line noise around it.
    void setBadFrameHandler(Operation op, std::function<void()> handler);
    void dispatchReply(const std::uint8_t *Buffer, int BufferLength);
    void watchdogExpired();
    void startWatchdog() { m_clock.armWatchdog(); }
    void stopWatchdog() { m_clock.disarmWatchdog(); }

    // Sets or clears AwaitingReply together with the operation's flag.
    void setAwaiting(Operation op, bool on);

    // Events. An engine begins each operation here with the total its
    // progress counts up to, reports its progress, and ends it with
    // endOperation: the link clears its state (the reply area, the flags,
    // the counters), then the front end hears the outcome. The watchdog and
    // a lost line end the waiting operation the same way.
    void beginOperation(Operation op, int total);
    void reportProgress(int position);
    OperationProgress &progress() { return m_progress; }
    void endOperation(OutcomeKind kind, std::optional<std::uint8_t> code = std::nullopt,
                      std::optional<std::uint8_t> registerValue = std::nullopt);
    // Asks the running operation to stop once the exchange (or, for
    // Program, the page) under way is done; it then ends as Interrupted.
    // The request lasts until the operation ends.
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }

    // Port.
    void openPort();
    // Opens the port as openPort does, but lets the settling waits pass on
    // the clock's waitThen, so that an event loop keeps running (several
    // boxes settle at once). `opened` gets true once the commands are
    // enabled, or false after the port-busy message.
    void openPortLater(std::function<void(bool)> opened);
    // Why the last open failed; nothing after an open that succeeded.
    std::optional<PortFailure> openFailure() const { return m_openFailure; }
    // How long the box is given to settle after the port opens: before and
    // after DTR and RTS are asserted (1 s and 3 s). A simulated box needs
    // none.
    void setSettleWaits(int beforeLinesMs, int afterLinesMs);
    // Called when a port has opened and the settling waits begin, with
    // their total.
    void setSettleListener(std::function<void(int milliseconds)> listener) { m_settleListener = std::move(listener); }
    // Closes the port; nothing is open afterwards.
    void closePort();
    // Opens port COMn (n = 1..8) as the port to use.
    void openPortNumber(int n);
    // The same, with the settling waits on the event loop (openPortLater).
    void openPortNumberLater(int n, std::function<void(bool)> opened);

    // Switches the receive side to the old silence-delimited bursts.
    void setClassicBursts(bool on) { m_framer.setClassicBursts(on); }

    // SerialReceiver
    void bytesArrived(const std::uint8_t *data, int count) override;
    void lineSilent() override;
    // The port is gone: it is no longer open, and an operation that waits
    // for a reply ends at once as the watchdog would end it.
    void lineLost() override;

private:
    using Settle = std::function<void(int milliseconds, std::function<void()> then)>;
    void openWithSettling(const Settle &settle, std::function<void(bool)> opened);
    std::optional<ReplyShape> expectedReply() const;
    std::optional<Operation> awaitingOperation() const;
    void endByWatchdog(OutcomeKind kind);
    void replyGarbled();
    void requestEchoed();

    LinkState &m_state;
    SerialPort &m_port;
    LinkClock &m_clock;
    OperationEvents &m_events;
    ReplyFramer m_framer;
    std::array<ReplyHandler, kOperations.size()> m_handlers;
    std::array<std::function<void()>, kOperations.size()> m_badFrameHandlers;
    Operation m_operation = Operation::Read;
    OperationProgress m_progress;
    bool m_stopRequested = false;
    // The caller of an open whose settling waits are still running, and the
    // number of that open: a line lost meanwhile ends the open at once.
    std::function<void(bool)> m_settling;
    std::function<void(int)> m_settleListener;
    int m_settleBeforeLines = 1000;
    int m_settleAfterLines = 3000;
    std::optional<PortFailure> m_openFailure;
    int m_opens = 0;
};
