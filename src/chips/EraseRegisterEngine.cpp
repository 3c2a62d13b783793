// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/EraseRegisterEngine.h"

#include "link/Protocol.h"

EraseRegisterEngine::EraseRegisterEngine(Link &link, const ChipParams &chip)
    : m_link(link), m_state(link.state()), m_chip(chip)
{
}

void EraseRegisterEngine::sendSimpleRequest(Operation op, std::uint8_t command, std::optional<std::uint8_t> byte1)
{
    // Only bytes 0, 6 and 7 (and byte 1 of a register write) are the
    // request's own; the others go out as the pack held them.
    m_link.beginOperation(op, 0);
    m_link.clearReply();
    m_link.setAwaiting(op, true);
    m_state.SendBuf[0] = command;
    m_state.SendBuf[6] = m_chip.ChipType;
    m_state.SendBuf[7] = m_chip.ChipMode;
    if (byte1)
        m_state.SendBuf[1] = *byte1;
    m_link.sumRequest();
    m_link.startWatchdog();
    m_link.sendRequest();
}

void EraseRegisterEngine::startErase()
{
    sendSimpleRequest(Operation::Erase, Request::Erase);
}

void EraseRegisterEngine::startRegisterRead()
{
    sendSimpleRequest(Operation::RegRead, Request::RegisterRead);
}

void EraseRegisterEngine::startRegisterWrite(std::uint8_t value)
{
    sendSimpleRequest(Operation::RegWrite, Request::RegisterWrite, value);
}

void EraseRegisterEngine::eraseReplied(const std::uint8_t *Buffer, int)
{
    endWithCode(Operation::Erase, Buffer[0]);
}

void EraseRegisterEngine::registerWriteReplied(const std::uint8_t *Buffer, int)
{
    endWithCode(Operation::RegWrite, Buffer[0]);
}

void EraseRegisterEngine::endWithCode(Operation op, std::uint8_t code)
{
    m_link.setAwaiting(op, false);
    m_link.endOperation(code == ReplyCode::Done ? OutcomeKind::Done : OutcomeKind::BoxError, code);
}

void EraseRegisterEngine::registerReadReplied(const std::uint8_t *Buffer, int count)
{
    // The value byte counts only behind the success code: a failure (one
    // byte, or two where noise came with it) reports no value, so that no
    // bits are shown that the box never reported.
    const bool ok = count >= 2 && Buffer[0] == ReplyCode::RegisterData;
    m_link.setAwaiting(Operation::RegRead, false);
    if (ok)
        m_link.endOperation(OutcomeKind::Done, Buffer[0], Buffer[1]);
    else if (Buffer[0] == ReplyCode::RegisterData)
        m_link.endOperation(OutcomeKind::BadFrame); // the success code with its value missing
    else
        m_link.endOperation(OutcomeKind::BoxError, Buffer[0]);
}

void EraseRegisterEngine::replyGarbled(Operation op)
{
    m_link.setAwaiting(op, false);
    m_link.endOperation(OutcomeKind::BadFrame);
}
