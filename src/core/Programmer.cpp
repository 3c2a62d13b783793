/*
 * Builds the link, the chip engines and the file code around one shared link state, chip record
 * and image, then routes the replies back to them. Each reply reaches its engine through the
 * handler set for its operation. Replies to read, verify and blank check pass the optional
 * listener first.
 */
#include "core/Programmer.h"

// Members are built in the order the class declares them, not in the order written here, so
// m_image must stay declared before the reference bound to it.
Programmer::Programmer(SerialPort &port, LinkClock &clock, WindowServices &windows)
    : m_image(std::make_unique<ImageBuffer>()),
      image(*m_image),
      link(state, port, clock, windows),
      chips(chip, windows),
      blockRead(link, chip, image, windows),
      program(link, chip, image, windows),
      eraseRegister(link, chip, windows),
      files(image, chip, windows),
      m_windows(windows)
{
    // The handlers capture this, so the object must stay at one address while the link can call
    // them.
    link.setReplyHandler(Operation::Erase, [this](const std::uint8_t *b, int n) { eraseRegister.ErasureStr(b, n); });
    link.setReplyHandler(Operation::Write, [this](const std::uint8_t *b, int n) { program.WriteICStr(b, n); });
    link.setReplyHandler(Operation::Read, [this](const std::uint8_t *b, int n) {
        // Runs before the engine gets the reply, because the block number is derived from the
        // shared BlockIndex.
        blockReplied(b, n);
        blockRead.ReadICStr(b, n);
    });
    link.setReplyHandler(Operation::Verify, [this](const std::uint8_t *b, int n) {
        blockReplied(b, n);
        blockRead.VerifyICStr(b, n);
    });
    link.setReplyHandler(Operation::RegRead, [this](const std::uint8_t *b, int n) { eraseRegister.ReadRegStr(b, n); });
    link.setReplyHandler(Operation::RegWrite, [this](const std::uint8_t *b, int n) { eraseRegister.WriteRegStr(b, n); });
    link.setReplyHandler(Operation::BlankCheck, [this](const std::uint8_t *b, int n) {
        blockReplied(b, n);
        blockRead.ZeroStr(b, n);
    });
}

void Programmer::dialogClosed()
{
    link.InitData();
    link.InitData2();
}

void Programmer::N16Click()
{
    ::N16Click(image, m_windows);
}

void Programmer::blockReplied(const std::uint8_t *reply, int count)
{
    // The block engine counts a block when it sends its request.
    if (onBlockReply)
        onBlockReply(state.BlockIndex - 1, reply, count);
}
