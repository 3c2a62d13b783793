// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Link.h"

#include "link/Protocol.h"

#include <utility>

namespace {
QString portNumberName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}
} // namespace

Link::Link(LinkState &state, SerialPort &port, LinkClock &clock, OperationEvents &events)
    : m_state(state), m_port(port), m_clock(clock), m_events(events),
      m_framer([this](const std::uint8_t *data, int count) { dispatchReply(data, count); },
               [this] { replyGarbled(); }, [this] { requestEchoed(); })
{
    m_port.setReceiver(this);
    m_clock.setWatchdogHandler([this] { watchdogExpired(); });
}

Link::~Link()
{
    m_port.setReceiver(nullptr);
    m_clock.setWatchdogHandler({});
}

void Link::sumRequest()
{
    // The plain sum of bytes 0..9, formed byte by byte with a carry into the
    // high byte; at most 10 * 255 = 0x09F6.
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    for (int i = 0; i < 10; ++i) {
        const std::uint8_t b = m_state.SendBuf[i];
        if (low + b > 255)
            ++high;
        low = static_cast<std::uint8_t>(low + b);
    }
    m_state.SendBuf[10] = high;
    m_state.SendBuf[11] = low;
}

void Link::sendRequest()
{
    m_framer.reset(m_state.SendBuf.data());
    m_port.write(m_state.SendBuf.data(), static_cast<int>(m_state.SendBuf.size()));
}

void Link::copyReplyToRequest()
{
    m_state.SendBuf = m_state.ReplyBuf;
}

bool Link::replySumMatches() const
{
    const int sum = frameSum(m_state.ReplyBuf.data());
    return ((sum >> 8) & 0xFF) == m_state.SendBuf[10] && (sum & 0xFF) == m_state.SendBuf[11];
}

void Link::clearReply()
{
    m_state.ReplyCode = 0;
    for (int i = 0; i <= 8; ++i)
        m_state.ReplyBuf[i] = 0;
}

void Link::clearOperationState()
{
    m_state.AwaitingReply = false;
    for (const OperationInfo &info : kOperations)
        m_state.*(info.flag) = false;
    m_state.PacksLeft = 0;
    m_state.BlockIndex = 0;
    m_state.NextByte = 0;
}

void Link::setReplyHandler(Operation op, ReplyHandler handler)
{
    m_handlers[static_cast<std::size_t>(op)] = std::move(handler);
}

void Link::setBadFrameHandler(Operation op, std::function<void()> handler)
{
    m_badFrameHandlers[static_cast<std::size_t>(op)] = std::move(handler);
}

void Link::beginOperation(Operation op, int total)
{
    m_operation = op;
    m_progress = {};
    m_events.operationStarted(op, total);
}

void Link::reportProgress(int position)
{
    m_events.operationProgressed(m_operation, position);
}

void Link::endOperation(OutcomeKind kind, std::optional<std::uint8_t> code, std::optional<std::uint8_t> registerValue)
{
    const OperationOutcome outcome{m_operation, kind, code, m_progress, registerValue};
    // A stop asked for ends with the operation it was meant for: the next
    // operation runs to its end unless it is asked to stop in its turn.
    m_stopRequested = false;
    m_clock.disarmWatchdog();
    clearReply();
    clearOperationState();
    m_events.operationEnded(outcome);
}

void Link::setAwaiting(Operation op, bool on)
{
    m_state.AwaitingReply = on;
    m_state.*(operationInfo(op).flag) = on;
}

void Link::dispatchReply(const std::uint8_t *Buffer, int BufferLength)
{
    // An event always carries at least one byte; the handlers rely on it.
    if (!m_state.AwaitingReply || BufferLength < 1)
        return;
    // Each flag is tested when its turn comes; a handler that sets its own
    // flag again for the next reply has had its turn for this one.
    for (const OperationInfo &info : kOperations) {
        const ReplyHandler &handler = m_handlers[static_cast<std::size_t>(info.op)];
        if (m_state.*(info.flag) && handler)
            handler(Buffer, BufferLength);
    }
}

void Link::watchdogExpired()
{
    endByWatchdog(m_state.PortOpen ? OutcomeKind::NoReply : OutcomeKind::PortNotOpen);
}

std::optional<Operation> Link::awaitingOperation() const
{
    if (!m_state.AwaitingReply)
        return std::nullopt;
    for (const OperationInfo &info : kOperations) {
        if (m_state.*(info.flag))
            return info.op;
    }
    return std::nullopt;
}

void Link::endByWatchdog(OutcomeKind kind)
{
    if (!m_state.AwaitingReply)
        return;
    if (const auto op = awaitingOperation())
        m_operation = *op;
    endOperation(kind);
}

void Link::openPort()
{
    openWithSettling([this](int milliseconds, std::function<void()> then) {
        m_clock.blockingWait(milliseconds);
        then();
    }, {});
}

void Link::openPortLater(std::function<void(bool)> opened)
{
    openWithSettling([this](int milliseconds, std::function<void()> then) { m_clock.waitThen(milliseconds, std::move(then)); },
             std::move(opened));
}

void Link::closePort()
{
    m_port.close();
    m_state.PortOpen = false;
}

void Link::openWithSettling(const Settle &settle, std::function<void(bool)> opened)
{
    if (m_state.PortOpen)
        m_port.close();
    m_openFailure.reset();
    if (!m_port.open(m_state.PortName)) {
        m_state.PortOpen = false;
        m_openFailure = PortFailure::Busy;
        m_events.portFailed(PortFailure::Busy);
        if (opened)
            opened(false);
        return;
    }
    m_state.PortOpen = true;
    const int open = ++m_opens;
    // A caller that waits for nothing still marks the open as settling.
    m_settling = opened ? opened : [](bool) {};
    if (m_settleListener)
        m_settleListener(m_settleBeforeLines + m_settleAfterLines);
    settle(m_settleBeforeLines, [this, settle, open] {
        if (open != m_opens)
            return; // the line was lost meanwhile, or another open began
        // A device without modem lines (a pseudo-terminal) refuses them; that
        // does not make the port unusable.
        m_port.setDtr(true);
        m_port.setRts(true);
        settle(m_settleAfterLines, [this, open] {
            if (open != m_opens)
                return;
            const auto settled = std::exchange(m_settling, {});
            m_events.portReady();
            settled(true);
        });
    });
}

void Link::setSettleWaits(int beforeLinesMs, int afterLinesMs)
{
    m_settleBeforeLines = beforeLinesMs;
    m_settleAfterLines = afterLinesMs;
}

void Link::openPortNumber(int n)
{
    m_state.PortName = portNumberName(n);
    openPort();
}

void Link::openPortNumberLater(int n, std::function<void(bool)> opened)
{
    m_state.PortName = portNumberName(n);
    openPortLater(std::move(opened));
}

std::optional<ReplyShape> Link::expectedReply() const
{
    if (const auto op = awaitingOperation())
        return awaitedReply(*op, m_state.SendBuf[0]);
    return std::nullopt;
}

void Link::replyGarbled()
{
    const auto op = awaitingOperation();
    if (!op)
        return;
    if (const auto &handler = m_badFrameHandlers[static_cast<std::size_t>(*op)])
        handler();
}

void Link::requestEchoed()
{
    // What came back is what was sent: no box answers on this line. The
    // operation ends as the watchdog would end it, only at once.
    endByWatchdog(OutcomeKind::LineEchoes);
}

void Link::bytesArrived(const std::uint8_t *data, int count)
{
    m_framer.bytes(data, count, expectedReply());
}

void Link::lineSilent()
{
    m_framer.silence(expectedReply());
}

void Link::lineLost()
{
    m_framer.reset();
    m_state.PortOpen = false;
    if (m_settling) {
        // Lost while the box settles: the open has failed, say so now rather
        // than when the first request finds no port.
        ++m_opens;
        const auto opened = std::exchange(m_settling, {});
        m_openFailure = PortFailure::NoProgrammer;
        m_events.portFailed(PortFailure::NoProgrammer);
        opened(false);
        return;
    }
    endByWatchdog(OutcomeKind::LineLost);
}
