// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/BlockReadEngine.h"

#include "link/Protocol.h"

#include <algorithm>

// What distinguishes Read, Verify and Blank check.
struct BlockReadEngine::Kind {
    enum Use { StoreInShadow, CompareWithImage, CountNotBlank };
    Operation op;
    Use use;
};

namespace {
constexpr BlockReadEngine::Kind kRead{Operation::Read, BlockReadEngine::Kind::StoreInShadow};
constexpr BlockReadEngine::Kind kVerify{Operation::Verify, BlockReadEngine::Kind::CompareWithImage};
constexpr BlockReadEngine::Kind kBlankCheck{Operation::BlankCheck, BlockReadEngine::Kind::CountNotBlank};
constexpr BlockReadEngine::Kind kKinds[] = {kRead, kVerify, kBlankCheck};

constexpr std::uint8_t kBlockPhase = 3;

// Null for an operation that is not one of the three; blockReplied and replyGarbled then ignore
// the reply.
const BlockReadEngine::Kind *kindOf(Operation op)
{
    for (const BlockReadEngine::Kind &kind : kKinds) {
        if (kind.op == op)
            return &kind;
    }
    return nullptr;
}
} // namespace

BlockReadEngine::BlockReadEngine(Link &link, ChipParams &chip, ImageBuffer &image)
    : m_link(link), m_state(link.state()), m_chip(chip), m_image(image)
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

void BlockReadEngine::startReadBlocks(std::vector<std::int32_t> blocks)
{
    start(kRead, std::move(blocks));
}

void BlockReadEngine::startVerifyBlocks(std::vector<std::int32_t> blocks, std::vector<bool> compared)
{
    start(kVerify, std::move(blocks), std::move(compared));
}

// Every block from address 0 up to the chip's size.
void BlockReadEngine::start(const Kind &kind)
{
    // Rounds up so that a partial last block is read too: 12 bytes give (12 + 7) / 8 = 2 blocks. A
    // size of 0 gives an empty list, for which issueNextBlock sends nothing.
    std::vector<std::int32_t> all(static_cast<std::size_t>((m_chip.BufferSize + kBlockSize - 1) / kBlockSize));
    for (std::size_t block = 0; block < all.size(); ++block)
        all[block] = static_cast<std::int32_t>(block);
    start(kind, std::move(all), {}, true);
}

void BlockReadEngine::start(const Kind &kind, std::vector<std::int32_t> blocks, std::vector<bool> compared,
                            bool wholeChip)
{
    // Everything an earlier operation left behind is reset before the first request, above all
    // m_readingAgain: left set, it would send the first reply to readsAsBefore instead of
    // takeBlock.
    m_wholeChip = wholeChip;
    m_differing.clear();
    m_readingAgain = false;
    m_blocks = std::move(blocks);
    m_compared = std::move(compared);
    m_nextBlock = 0;
    m_link.beginOperation(kind.op, m_chip.BufferSize);
    m_link.clearReply();
    m_state.BlockIndex = 0;
    m_link.setAwaiting(kind.op, true);
    m_link.startWatchdog();
    issueNextBlock(kind);
}

// Sends at most one request and returns. blockReplied calls it again after a good reply, so the
// walk advances one reply at a time and two requests are not outstanding together.
void BlockReadEngine::issueNextBlock(const Kind &kind)
{
    m_state.PacksLeft = kBlockPhase;
    m_link.setAwaiting(kind.op, true);
    m_link.startWatchdog();
    if (m_nextBlock >= m_blocks.size())
        return; // nothing to read (no chip selected): nothing goes out and the watchdog reports it
    // m_nextBlock now stands one past the block being asked for; readsAsBefore relies on that.
    m_state.BlockIndex = m_blocks[m_nextBlock++];
    switch (m_chip.ChipType) {
    case ChipFamily::I2C: requestI2cBlock(); break;
    case ChipFamily::MicroWire: requestMicroWireBlock(); break;
    case ChipFamily::SPI: requestSpiBlock(); break;
    default: break; // no chip selected: nothing goes out and the watchdog reports it
    }
}

void BlockReadEngine::requestI2cBlock()
{
    sendBlockRequest(i2cAddress(m_chip, kBlockSize * m_state.BlockIndex));
}

void BlockReadEngine::requestMicroWireBlock()
{
    // A block of 8 bytes is four units in two-byte mode and eight otherwise, so block 3 starts at
    // unit 12 or at unit 24.
    const std::int32_t units = twoByteMode(m_chip) ? 4 * m_state.BlockIndex : 8 * m_state.BlockIndex;
    sendBlockRequest(microWireAddress(m_chip, units));
}

void BlockReadEngine::requestSpiBlock()
{
    sendBlockRequest(spiAddress(m_chip, kBlockSize * m_state.BlockIndex));
}

void BlockReadEngine::sendBlockRequest(RequestAddress address)
{
    fillAddressedRequest(m_state.SendBuf, Request::BlockRead, address, 0, m_chip);
    // The blocks read again were counted in the pass.
    if (!m_readingAgain)
        m_link.reportProgress(kBlockSize * (m_state.BlockIndex + 1));
    // From here until the reply, BlockIndex is one past the block on its way; blockReplied
    // subtracts the one again.
    ++m_state.BlockIndex;
    m_link.sumRequest();
    m_link.sendRequest();
}

void BlockReadEngine::blockReplied(Operation op, const std::uint8_t *Buffer, int count)
{
    const Kind *known = kindOf(op);
    if (!known)
        return;
    const Kind &kind = *known;
    // Disarmed before the reply is looked at, since each way out below either ends the operation
    // or arms both again through issueNextBlock.
    m_link.setAwaiting(kind.op, false);
    m_link.stopWatchdog();

    // Only the bytes received are copied; a short error report leaves the
    // rest of the reply area as it was.
    const int taken = std::clamp(count, 0, static_cast<int>(m_state.ReplyBuf.size()));
    std::copy(Buffer, Buffer + taken, m_state.ReplyBuf.begin());

    // The code is tested before the length, because an error report may be shorter than a block
    // reply and must still be reported with its code, not as a bad frame.
    if (m_state.ReplyBuf[0] != ReplyCode::BlockData) {
        end(kind, OutcomeKind::BoxError, m_state.ReplyBuf[0]);
        return;
    }
    // A block reply cut short (only silence-delimited bursts deliver one) is
    // a bad frame, not to be completed from the previous reply's bytes.
    m_link.copyReplyToRequest();
    if (count < static_cast<int>(m_state.ReplyBuf.size()) || !m_link.replySumMatches()) {
        end(kind, OutcomeKind::BadFrame);
        return;
    }

    const std::int32_t block = m_state.BlockIndex - 1;
    // The first pass uses the bytes; the second only checks that they come out the same, so the
    // counts of the first pass stay as they were.
    if (!m_readingAgain) {
        takeBlock(kind, block);
    } else if (!readsAsBefore(block)) {
        end(kind, OutcomeKind::LineUnsteady);
        return;
    }

    // The end of the list is tested before a stop request, so a stop that arrives during the last
    // block does not turn a complete read into an interrupted one.
    if (m_nextBlock >= m_blocks.size()) {
        finish(kind);
    } else if (m_link.stopRequested()) {
        end(kind, OutcomeKind::Interrupted);
    } else {
        issueNextBlock(kind);
    }
}

void BlockReadEngine::takeBlock(const Kind &kind, std::int32_t block)
{
    const std::int32_t base = kBlockSize * block;
    OperationProgress &progress = m_link.progress();
    bool differs = false;
    for (int k = 0; k < kBlockSize; ++k) {
        const std::int32_t offset = base + k;
        // The last block may reach past the image arrays; the rest of it is dropped.
        if (offset < 0 || offset >= kImageSize)
            break;
        // Padding behind the chip's end is not counted: on a chip of 12 bytes, block 1 covers
        // offsets 8 to 15 but adds only 4.
        if (offset < m_chip.BufferSize)
            ++progress.bytesRead;
        // Byte 0 of the reply is its code, so the data sits in bytes 1 to 8.
        const std::uint8_t byte = m_state.ReplyBuf[static_cast<std::size_t>(1 + k)];
        switch (kind.use) {
        case Kind::StoreInShadow:
            m_image.ShadowCode[static_cast<std::size_t>(offset)] = byte;
            break;
        case Kind::CompareWithImage:
            // The count goes by bytes and the flag by block: three wrong bytes in one block add 3
            // to differences but keep the block once.
            if (m_image.BinCode[static_cast<std::size_t>(offset)] != byte && compares(offset)) {
                ++progress.differences;
                differs = true;
            }
            break;
        case Kind::CountNotBlank:
            if (byte != kFillValue)
                ++progress.differences;
            break;
        }
    }
    if (differs) {
        FirstReading reading;
        reading.block = block;
        // All 8 bytes are kept, those that matched or were not to be compared included, because
        // the second reading is held against the whole block.
        std::copy_n(m_state.ReplyBuf.begin() + 1, kBlockSize, reading.bytes.begin());
        m_differing.push_back(reading);
    }
}

void BlockReadEngine::readDifferingAgain(const Kind &kind)
{
    // Must be set before the request goes out: it keeps sendBlockRequest from reporting progress
    // again and sends the replies to readsAsBefore.
    m_readingAgain = true;
    m_blocks.clear();
    for (const FirstReading &reading : m_differing)
        m_blocks.push_back(reading.block);
    m_nextBlock = 0;
    issueNextBlock(kind);
}

bool BlockReadEngine::readsAsBefore(std::int32_t block) const
{
    // The blocks come again in the order they were kept.
    const FirstReading &first = m_differing[m_nextBlock - 1];
    return first.block == block
           && std::equal(first.bytes.begin(), first.bytes.end(), m_state.ReplyBuf.begin() + 1);
}

// With a list of marks, an address beyond its end is not compared; without one, every address is.
bool BlockReadEngine::compares(std::int32_t address) const
{
    return m_compared.empty()
           || (static_cast<std::size_t>(address) < m_compared.size() && m_compared[static_cast<std::size_t>(address)]);
}

void BlockReadEngine::end(const Kind &kind, OutcomeKind outcome, std::optional<std::uint8_t> code)
{
    m_link.setAwaiting(kind.op, false);
    m_link.endOperation(outcome, code);
}

void BlockReadEngine::replyGarbled(Operation op)
{
    if (const Kind *kind = kindOf(op))
        end(*kind, OutcomeKind::BadFrame);
}

void BlockReadEngine::finish(const Kind &kind)
{
    // Still the first pass's count when a verify comes here a second time, as takeBlock is not
    // called while reading again.
    const int differences = m_link.progress().differences;
    switch (kind.use) {
    case Kind::StoreInShadow:
        // After a read of chosen blocks the rest of the shadow image may hold older bytes, so it
        // must not replace the working image.
        if (m_wholeChip)
            m_image.restoreFromShadow();
        end(kind, OutcomeKind::Done);
        break;
    case Kind::CompareWithImage:
        if (differences == 0) {
            // Tested first, so a verify without differences is done even if a stop was requested
            // during its last block.
            end(kind, OutcomeKind::Done);
        } else if (m_readingAgain) {
            end(kind, OutcomeKind::Mismatch); // every block that differed read the same twice
        } else if (m_link.stopRequested()) {
            end(kind, OutcomeKind::Interrupted); // not told apart from the line: no mismatch is claimed
        } else {
            readDifferingAgain(kind);
        }
        break;
    case Kind::CountNotBlank:
        end(kind, differences == 0 ? OutcomeKind::Done : OutcomeKind::NotBlank);
        break;
    }
}
