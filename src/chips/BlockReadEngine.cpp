#include "chips/BlockReadEngine.h"

#include "link/ReplyCodes.h"

#include <algorithm>

// What distinguishes Read, Verify and Blank check.
struct BlockReadEngine::Kind {
    enum Use { StoreInShadow, CompareWithImage, CountNotBlank };
    Operation op;
    Dialog dialog;
    Use use;
};

namespace {
constexpr BlockReadEngine::Kind kRead{Operation::Read, Dialog::Read, BlockReadEngine::Kind::StoreInShadow};
constexpr BlockReadEngine::Kind kVerify{Operation::Verify, Dialog::Verify, BlockReadEngine::Kind::CompareWithImage};
constexpr BlockReadEngine::Kind kBlankCheck{Operation::BlankCheck, Dialog::Zero, BlockReadEngine::Kind::CountNotBlank};
constexpr BlockReadEngine::Kind kKinds[] = {kRead, kVerify, kBlankCheck};

constexpr int kBlockSize = 8;
constexpr std::uint8_t kBlockPhase = 3;
} // namespace

BlockReadEngine::BlockReadEngine(Link &link, ChipParams &chip, ImageBuffer &image, WindowServices &windows)
    : m_link(link), m_state(link.state()), m_chip(chip), m_image(image), m_windows(windows)
{
}

void BlockReadEngine::startRead()
{
    start(kRead);
}

void BlockReadEngine::startVerify()
{
    start(kVerify);
}

void BlockReadEngine::startBlankCheck()
{
    start(kBlankCheck);
}

void BlockReadEngine::startVerifyBlocks(std::vector<std::int32_t> blocks)
{
    start(kVerify, std::move(blocks));
}

// Every block from address 0 up to the chip's size.
void BlockReadEngine::start(const Kind &kind)
{
    std::vector<std::int32_t> all(static_cast<std::size_t>((m_chip.BufferSize + kBlockSize - 1) / kBlockSize));
    for (std::size_t block = 0; block < all.size(); ++block)
        all[block] = static_cast<std::int32_t>(block);
    start(kind, std::move(all));
}

void BlockReadEngine::start(const Kind &kind, std::vector<std::int32_t> blocks)
{
    m_blocks = std::move(blocks);
    m_nextBlock = 0;
    m_windows.enableDialogButton(kind.dialog, DialogButton::Button1, false);
    m_windows.enableDialogButton(kind.dialog, DialogButton::Button2, false);
    m_windows.setProgressMaximum(kind.dialog, m_chip.BufferSize);
    m_windows.setProgressPosition(kind.dialog, 0);
    m_link.InitData();
    m_link.beginOperation(kind.op);
    m_state.BlockIndex = 0;
    m_link.setAwaiting(kind.op, true);
    m_link.startWatchdog();
    issueNextBlock(kind);
}

void BlockReadEngine::issueNextBlock(const Kind &kind)
{
    m_state.Phase = kBlockPhase;
    m_link.setAwaiting(kind.op, true);
    m_link.startWatchdog();
    if (m_nextBlock >= m_blocks.size())
        return; // nothing to read (no chip selected): nothing goes out and the watchdog reports it
    m_state.BlockIndex = m_blocks[m_nextBlock++];
    switch (m_chip.ChipType) {
    case ChipFamily::I2C: Read24Cxx(); break;
    case ChipFamily::MicroWire: Read93Cxx(); break;
    case ChipFamily::SPI: Read25Cxx(); break;
    default: break; // no chip selected: nothing goes out and the watchdog reports it
    }
}

void BlockReadEngine::Read24Cxx()
{
    sendBlockRequest(i2cAddress(m_chip, kBlockSize * m_state.BlockIndex));
}

void BlockReadEngine::Read93Cxx()
{
    const std::int32_t units = twoByteMode(m_chip) ? 4 * m_state.BlockIndex : 8 * m_state.BlockIndex;
    sendBlockRequest(microWireAddress(m_chip, units));
}

void BlockReadEngine::Read25Cxx()
{
    sendBlockRequest(spiAddress(m_chip, kBlockSize * m_state.BlockIndex));
}

void BlockReadEngine::sendBlockRequest(RequestAddress address)
{
    fillAddressedRequest(m_state.SendBuf, 4, address, 0, m_chip);
    for (const Kind &kind : kKinds) {
        if (m_state.*(operationInfo(kind.op).flag))
            m_windows.setProgressPosition(kind.dialog, kBlockSize * (m_state.BlockIndex + 1));
    }
    ++m_state.BlockIndex;
    m_link.PackCRC();
    m_link.SendPack();
}

void BlockReadEngine::ReadICStr(const std::uint8_t *Buffer, int count)
{
    handleReply(kRead, Buffer, count);
}

void BlockReadEngine::VerifyICStr(const std::uint8_t *Buffer, int count)
{
    handleReply(kVerify, Buffer, count);
}

void BlockReadEngine::ZeroStr(const std::uint8_t *Buffer, int count)
{
    handleReply(kBlankCheck, Buffer, count);
}

void BlockReadEngine::handleReply(const Kind &kind, const std::uint8_t *Buffer, int count)
{
    m_link.setAwaiting(kind.op, false);
    m_link.stopWatchdog();

    // Only the bytes received are copied; a short error report leaves the
    // rest of the reply area as it was.
    const int taken = std::clamp(count, 0, static_cast<int>(m_state.ReplyBuf.size()));
    std::copy(Buffer, Buffer + taken, m_state.ReplyBuf.begin());

    if (m_state.ReplyBuf[0] != ReplyCode::BlockData) {
        m_link.endOperation(OutcomeKind::BoxError, m_state.ReplyBuf[0]);
        m_windows.closeDialog(kind.dialog);
        return;
    }
    // A block reply cut short (only silence-delimited bursts deliver one) is
    // a bad frame, not to be completed from the previous reply's bytes.
    m_link.DataToPack();
    if (count < static_cast<int>(m_state.ReplyBuf.size()) || !m_link.CheckPackCRC()) {
        failOnBadFrame(kind);
        return;
    }

    const std::int32_t base = kBlockSize * (m_state.BlockIndex - 1);
    OperationProgress &progress = m_link.progress();
    for (int k = 0; k < kBlockSize; ++k) {
        const std::int32_t offset = base + k;
        if (offset < 0 || offset >= kImageSize)
            break;
        if (offset < m_chip.BufferSize)
            ++progress.bytesRead;
        const std::uint8_t byte = m_state.ReplyBuf[static_cast<std::size_t>(1 + k)];
        switch (kind.use) {
        case Kind::StoreInShadow:
            m_image.ShadowCode[static_cast<std::size_t>(offset)] = byte;
            break;
        case Kind::CompareWithImage:
            if (m_image.BinCode[static_cast<std::size_t>(offset)] != byte) {
                ++m_state.Tally;
                ++progress.differences;
            }
            break;
        case Kind::CountNotBlank:
            if (byte != kFillValue) {
                ++m_state.Tally;
                ++progress.differences;
            }
            break;
        }
    }

    if (m_nextBlock >= m_blocks.size()) {
        finish(kind);
    } else if (m_link.stopRequested()) {
        m_link.endOperation(OutcomeKind::Interrupted);
        m_windows.closeDialog(kind.dialog);
    } else {
        issueNextBlock(kind);
    }
}

void BlockReadEngine::failOnBadFrame(const Kind &kind)
{
    m_link.endOperation(OutcomeKind::BadFrame);
    m_windows.closeDialog(kind.dialog);
}

void BlockReadEngine::replyGarbled(Operation op)
{
    for (const Kind &kind : kKinds) {
        if (kind.op == op) {
            m_link.setAwaiting(kind.op, false);
            m_link.stopWatchdog();
            failOnBadFrame(kind);
        }
    }
}

void BlockReadEngine::finish(const Kind &kind)
{
    m_link.setAwaiting(kind.op, false);
    m_link.stopWatchdog();
    switch (kind.use) {
    case Kind::StoreInShadow:
        m_image.CopyCode(0);
        m_link.endOperation(OutcomeKind::Done);
        break;
    case Kind::CompareWithImage:
        m_link.endOperation(m_state.Tally == 0 ? OutcomeKind::Done : OutcomeKind::Mismatch);
        break;
    case Kind::CountNotBlank:
        m_link.endOperation(m_state.Tally == 0 ? OutcomeKind::Done : OutcomeKind::NotBlank);
        break;
    }
    m_windows.closeDialog(kind.dialog);
    m_windows.redrawGrid();
}
