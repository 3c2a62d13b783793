// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/Programmer.h"

#include "chips/ChipSelector.h"

// Connects the link to the engines that do the chip operations: for each operation the link gets
// one handler for a reply and one for a garbled frame. Read, Verify and Blank check share the
// block engine, and their replies pass through blockReplied() so that a listener can see them
// first. The handlers capture this, so the object has to stay where it was built.
Programmer::Programmer(SerialPort &port, LinkClock &clock, OperationEvents &events)
    : m_image(std::make_unique<ImageBuffer>()),
      m_link(m_state, port, clock, events),
      m_blockRead(m_link, m_chip, *m_image),
      m_program(m_link, m_chip, *m_image),
      m_eraseRegister(m_link, m_chip)
{
    using Reply = const std::uint8_t *;
    m_link.setReplyHandler(Operation::Erase, [this](Reply b, int n) { m_eraseRegister.eraseReplied(b, n); });
    m_link.setReplyHandler(Operation::Write, [this](Reply b, int n) { m_program.programReplied(b, n); });
    m_link.setReplyHandler(Operation::RegRead, [this](Reply b, int n) { m_eraseRegister.registerReadReplied(b, n); });
    m_link.setReplyHandler(Operation::RegWrite, [this](Reply b, int n) { m_eraseRegister.registerWriteReplied(b, n); });
    for (Operation op : {Operation::Read, Operation::Verify, Operation::BlankCheck}) {
        m_link.setReplyHandler(op, [this, op](Reply b, int n) { blockReplied(op, b, n); });
        m_link.setBadFrameHandler(op, [this, op] { m_blockRead.replyGarbled(op); });
    }
    m_link.setBadFrameHandler(Operation::Write, [this] { m_program.replyGarbled(); });
    for (Operation op : {Operation::Erase, Operation::RegRead, Operation::RegWrite})
        m_link.setBadFrameHandler(op, [this, op] { m_eraseRegister.replyGarbled(op); });
}

void Programmer::clearLinkState()
{
    m_link.clearReply();
    m_link.clearOperationState();
}

void Programmer::selectChip(const ChipRow &row)
{
    ::selectChip(m_chip, row);
}

// The listener goes first, while BlockIndex still belongs to this reply: after the first request
// it is 1, so the reply is for block 0.
void Programmer::blockReplied(Operation op, const std::uint8_t *reply, int count)
{
    // The block engine counts a block when it sends its request.
    if (m_blockReplyListener)
        m_blockReplyListener(m_state.BlockIndex - 1, reply, count);
    m_blockRead.blockReplied(op, reply, count);
}

void Programmer::keepFirstRead()
{
    // A copy, because the second read overwrites the working image.
    m_firstRead = std::make_unique<Image>(m_image->BinCode);
}

std::vector<ByteDifference> Programmer::differencesFromFirstRead() const
{
    // An empty list therefore also means that no first read was kept, not only that both reads
    // agree.
    if (!m_firstRead)
        return {};
    const auto size = static_cast<std::size_t>(m_chip.BufferSize);
    // Only the chip's own BufferSize bytes are compared, not the rest of the image buffer.
    return byteDifferences(std::span(m_firstRead->data(), size), std::span(m_image->BinCode.data(), size));
}
