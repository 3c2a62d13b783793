#pragma once

#include "chips/ChipFamily.h"
#include "chips/ChipParams.h"
#include "image/ImageBuffer.h"
#include "link/Link.h"
#include "core/WindowServices.h"

#include <cstdint>
#include <vector>

// Read, Verify and Blank check: walk the chip from address 0 in blocks of 8
// bytes, one request and one reply at a time, and differ only in what they
// do with each block and how they report the end.
class BlockReadEngine {
public:
    BlockReadEngine(Link &link, ChipParams &chip, ImageBuffer &image, WindowServices &windows);

    // Start handlers: the confirm buttons of the Read, Verify and Blank-check dialogs.
    void startRead();
    void startVerify();
    void startBlankCheck();
    // Verifies only the given blocks of 8 bytes (ascending block numbers)
    // against the image, counting and reporting as Verify does.
    void startVerifyBlocks(std::vector<std::int32_t> blocks);

    // Request builders, one per family; each builds and sends one block request.
    void Read24Cxx();
    void Read93Cxx();
    void Read25Cxx();

    // Reply handlers, called by the receive dispatch while their flag is set.
    void ReadICStr(const std::uint8_t *Buffer, int count);
    void VerifyICStr(const std::uint8_t *Buffer, int count);
    void ZeroStr(const std::uint8_t *Buffer, int count);
    // The reply to the operation's block request could not be told from
    // line noise: ends it as a bad frame.
    void replyGarbled(Operation op);

    struct Kind; // what distinguishes the three operations

private:
    void start(const Kind &kind, std::vector<std::int32_t> blocks);
    void start(const Kind &kind);
    void issueNextBlock(const Kind &kind);
    void sendBlockRequest(RequestAddress address);
    void handleReply(const Kind &kind, const std::uint8_t *Buffer, int count);
    void finish(const Kind &kind);
    void failOnBadFrame(const Kind &kind);

    Link &m_link;
    LinkState &m_state;
    ChipParams &m_chip;
    ImageBuffer &m_image;
    WindowServices &m_windows;
    std::vector<std::int32_t> m_blocks; // the blocks to read, in order
    std::size_t m_nextBlock = 0;
};
