#include "programmer/Programmer.h"

Programmer::Programmer(SerialPort &port, LinkClock &clock, WindowServices &windows)
    : m_image(std::make_unique<ImageBuffer>()),
      m_link(m_state, port, clock, windows),
      m_chips(m_chip, windows),
      m_blockRead(m_link, m_chip, *m_image, windows),
      m_program(m_link, m_chip, *m_image, windows),
      m_eraseRegister(m_link, m_chip, windows),
      m_files(*m_image, m_chip, windows),
      m_windows(windows)
{
    m_link.setReplyHandler(Operation::Erase, [this](const std::uint8_t *b, int n) { m_eraseRegister.ErasureStr(b, n); });
    m_link.setReplyHandler(Operation::Write, [this](const std::uint8_t *b, int n) { m_program.WriteICStr(b, n); });
    m_link.setReplyHandler(Operation::Read, [this](const std::uint8_t *b, int n) {
        blockReplied(b, n);
        m_blockRead.ReadICStr(b, n);
    });
    m_link.setReplyHandler(Operation::Verify, [this](const std::uint8_t *b, int n) {
        blockReplied(b, n);
        m_blockRead.VerifyICStr(b, n);
    });
    m_link.setReplyHandler(Operation::RegRead, [this](const std::uint8_t *b, int n) { m_eraseRegister.ReadRegStr(b, n); });
    m_link.setReplyHandler(Operation::RegWrite, [this](const std::uint8_t *b, int n) { m_eraseRegister.WriteRegStr(b, n); });
    m_link.setReplyHandler(Operation::BlankCheck, [this](const std::uint8_t *b, int n) {
        blockReplied(b, n);
        m_blockRead.ZeroStr(b, n);
    });
    m_link.setBadFrameHandler(Operation::Write, [this] { m_program.replyGarbled(); });
    for (Operation op : {Operation::Read, Operation::Verify, Operation::BlankCheck})
        m_link.setBadFrameHandler(op, [this, op] { m_blockRead.replyGarbled(op); });
    for (Operation op : {Operation::Erase, Operation::RegRead, Operation::RegWrite})
        m_link.setBadFrameHandler(op, [this, op] { m_eraseRegister.replyGarbled(op); });
}

void Programmer::dialogClosed()
{
    m_link.InitData();
    m_link.InitData2();
}

void Programmer::N16Click()
{
    ::N16Click(*m_image, m_windows);
}

void Programmer::blockReplied(const std::uint8_t *reply, int count)
{
    // The block engine counts a block when it sends its request.
    if (m_blockReplyListener)
        m_blockReplyListener(m_state.BlockIndex - 1, reply, count);
}
