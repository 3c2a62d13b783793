#include "chips/EraseRegisterEngine.h"

#include "link/ReplyCodes.h"

#include <algorithm>

namespace {
constexpr std::uint8_t kEraseCommand = 5;
constexpr std::uint8_t kRegisterReadCommand = 6;
constexpr std::uint8_t kRegisterWriteCommand = 7;
constexpr int kRegisterBits = 8;

// The register dialog's buttons in the order the engine enables them:
// write, read, exit.
constexpr DialogButton kRegisterButtons[] = {DialogButton::Button1, DialogButton::Button2, DialogButton::Button3};

} // namespace

EraseRegisterEngine::EraseRegisterEngine(Link &link, const ChipParams &chip, WindowServices &windows)
    : m_link(link), m_state(link.state()), m_chip(chip), m_windows(windows)
{
}

void EraseRegisterEngine::sendSimpleRequest(Operation op, std::uint8_t command, std::optional<std::uint8_t> byte1)
{
    // Only bytes 0, 6 and 7 (and byte 1 of a register write) are the
    // request's own; the others go out as the pack held them.
    m_link.InitData();
    m_link.beginOperation(op);
    m_link.setAwaiting(op, true);
    m_state.SendBuf[0] = command;
    m_state.SendBuf[6] = m_chip.ChipType;
    m_state.SendBuf[7] = m_chip.ChipMode;
    if (byte1)
        m_state.SendBuf[1] = *byte1;
    m_link.PackCRC();
    m_link.startWatchdog();
    m_link.SendPack();
}

void EraseRegisterEngine::startErase()
{
    m_windows.enableDialogButton(Dialog::Erasure, DialogButton::Button1, false);
    m_windows.enableDialogButton(Dialog::Erasure, DialogButton::Button2, false);
    sendSimpleRequest(Operation::Erase, kEraseCommand);
}

void EraseRegisterEngine::ErasureStr(const std::uint8_t *Buffer, int)
{
    m_state.ReplyCode = Buffer[0];
    m_link.setAwaiting(Operation::Erase, false);
    m_link.stopWatchdog();
    endWithCode(ReplyCode::Done);
    m_windows.closeDialog(Dialog::Erasure);
}

void EraseRegisterEngine::endWithCode(std::uint8_t success, std::optional<std::uint8_t> registerValue)
{
    if (m_state.ReplyCode == success)
        m_link.endOperation(OutcomeKind::Done, m_state.ReplyCode, registerValue);
    else
        m_link.endOperation(OutcomeKind::BoxError, m_state.ReplyCode);
}

void EraseRegisterEngine::replyGarbled(Operation op)
{
    m_link.setAwaiting(op, false);
    m_link.stopWatchdog();
    m_link.endOperation(OutcomeKind::BadFrame);
    switch (op) {
    case Operation::Erase:
        m_windows.closeDialog(Dialog::Erasure);
        break;
    case Operation::RegRead:
        showRegister(0);
        enableRegisterButtons(true);
        break;
    default:
        enableRegisterButtons(true);
        break;
    }
}

void EraseRegisterEngine::showRegister(std::uint8_t value)
{
    for (int bit = kRegisterBits - 1; bit >= 0; --bit)
        m_windows.setRegisterBox(bit, false);
    for (int bit = kRegisterBits - 1; bit >= 0; --bit) {
        if (value & (1u << bit))
            m_windows.setRegisterBox(bit, true);
    }
}

void EraseRegisterEngine::enableRegisterButtons(bool on)
{
    for (DialogButton button : kRegisterButtons)
        m_windows.enableDialogButton(Dialog::Password, button, on);
}

void EraseRegisterEngine::startRegisterRead()
{
    enableRegisterButtons(false);
    sendSimpleRequest(Operation::RegRead, kRegisterReadCommand);
}

void EraseRegisterEngine::ReadRegStr(const std::uint8_t *Buffer, int count)
{
    // The value byte counts only behind the success code: a failure (one
    // byte, or two where noise came with it) leaves byte 1 at the 0 that the
    // start cleared, so that no bits are shown that the box never reported.
    const bool ok = count >= 2 && Buffer[0] == ReplyCode::RegisterData;
    std::copy(Buffer, Buffer + (ok ? 2 : 1), m_state.ReplyBuf.begin());
    m_link.setAwaiting(Operation::RegRead, false);
    m_link.stopWatchdog();
    if (ok)
        m_link.endOperation(OutcomeKind::Done, m_state.ReplyBuf[0], m_state.ReplyBuf[1]);
    else if (count >= 1 && Buffer[0] == ReplyCode::RegisterData)
        m_link.endOperation(OutcomeKind::BadFrame); // the success code with its value missing
    else
        m_link.endOperation(OutcomeKind::BoxError, m_state.ReplyBuf[0]);
    showRegister(m_state.ReplyBuf[1]);
    enableRegisterButtons(true);
}

void EraseRegisterEngine::startRegisterWrite()
{
    enableRegisterButtons(false);
    std::uint8_t value = 0;
    for (int bit = 0; bit < kRegisterBits; ++bit) {
        if (m_windows.registerBox(bit))
            value = static_cast<std::uint8_t>(value | (1u << bit));
    }
    sendSimpleRequest(Operation::RegWrite, kRegisterWriteCommand, value);
}

void EraseRegisterEngine::WriteRegStr(const std::uint8_t *Buffer, int)
{
    m_state.ReplyCode = Buffer[0];
    m_link.setAwaiting(Operation::RegWrite, false);
    m_link.stopWatchdog();
    endWithCode(ReplyCode::Done);
    enableRegisterButtons(true);
}
