#pragma once

#include "link/LinkClock.h"
#include "link/LinkState.h"
#include "link/Operation.h"
#include "link/ReplyFramer.h"
#include "link/SerialPort.h"
#include "core/WindowServices.h"

#include <array>
#include <cstdint>
#include <functional>

// The programmer link: the pack primitives, the receive dispatch, the reply
// watchdog, opening and choosing the serial port, and the reply-code
// messages. The engines build their requests in `state().SendBuf`, set their
// flag and register a reply handler per operation.
class Link : public SerialReceiver {
public:
    // A reply handler gets the received reply and its length, at least 1;
    // it never reads past `count` bytes.
    using ReplyHandler = std::function<void(const std::uint8_t *Buffer, int count)>;

    Link(LinkState &state, SerialPort &port, LinkClock &clock, WindowServices &windows);
    ~Link() override;
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    LinkState &state() { return m_state; }
    const LinkState &state() const { return m_state; }

    // Pack primitives.
    void PackCRC();
    void SendPack();
    void DataToPack();
    bool CheckPackCRC() const;
    void InitData();
    void InitData2();

    // Receive dispatch and watchdog.
    void setReplyHandler(Operation op, ReplyHandler handler);
    void COMMReceiveData(const std::uint8_t *Buffer, int BufferLength);
    void Timer1Timer();
    void startWatchdog() { m_clock.armWatchdog(); }
    void stopWatchdog() { m_clock.disarmWatchdog(); }

    // Sets or clears AwaitingReply together with the operation's flag.
    void setAwaiting(Operation op, bool on);

    // Port.
    void OpenCom();
    // Opens the port as OpenCom does, but lets the settling waits pass on
    // the clock's waitThen, so that an event loop keeps running (several
    // boxes settle at once). `opened` gets true once the commands are
    // enabled, or false after the port-busy message.
    void OpenComLater(std::function<void(bool)> opened);
    void COMClick(int n); // n = 1..8
    void COM1Click() { COMClick(1); }
    void COM2Click() { COMClick(2); }
    void COM3Click() { COMClick(3); }
    void COM4Click() { COMClick(4); }
    void COM5Click() { COMClick(5); }
    void COM6Click() { COMClick(6); }
    void COM7Click() { COMClick(7); }
    void COM8Click() { COMClick(8); }

    // Reply codes.
    void CheckErr(std::uint8_t code);

    // Switches the receive side to the old silence-delimited bursts.
    void setClassicBursts(bool on) { m_framer.setClassicBursts(on); }

    // SerialReceiver
    void bytesArrived(const std::uint8_t *data, int count) override;
    void lineSilent() override;

private:
    using Settle = std::function<void(int milliseconds, std::function<void()> then)>;
    void openPort(const Settle &settle, std::function<void(bool)> opened);
    std::optional<ReplyShape> expectedReply() const;

    LinkState &m_state;
    SerialPort &m_port;
    LinkClock &m_clock;
    WindowServices &m_windows;
    ReplyFramer m_framer;
    std::array<ReplyHandler, kOperations.size()> m_handlers;
};
