// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipFamily.h"
#include "chips/ChipParams.h"
#include "image/ImageBuffer.h"
#include "link/Link.h"

#include <array>
#include <cstdint>
#include <vector>

// Read, Verify and Blank check: walk the chip from address 0 in blocks of 8
// bytes, one request and one reply at a time, and differ only in what they
// do with each block and how they report the end.
//
// A verify does not blame the chip for the line: a block reply carries no
// address, so one late or repeated reply looks like a block that differs.
// Once every block has come, the blocks that differed are read again: a
// block that reads differently the second time ends the verify as
// LineUnsteady, and only blocks that read the same twice and differ make a
// Mismatch (with the count of the first pass). A verify that finds no
// difference reads nothing again.
class BlockReadEngine {
public:
    BlockReadEngine(Link &link, ChipParams &chip, ImageBuffer &image);

    // Read puts the chip into the shadow image and, once every block has
    // come, copies it over the working image; Verify compares the chip with
    // the working image; Blank check looks for bytes that are not 0xFF.
    void startRead();
    void startVerify();
    void startBlankCheck();
    // Reads only the given blocks of 8 bytes (ascending block numbers) into
    // the shadow image, which is not copied over the working image.
    void startReadBlocks(std::vector<std::int32_t> blocks);
    // Verifies only the given blocks of 8 bytes (ascending block numbers)
    // against the image, counting and reporting as Verify does. With
    // `compared` (an entry per address) only the addresses it marks count.
    void startVerifyBlocks(std::vector<std::int32_t> blocks, std::vector<bool> compared = {});

    // Request builders, one per family; each builds and sends one block request.
    void requestI2cBlock();
    void requestMicroWireBlock();
    void requestSpiBlock();

    // The reply to the block request of `op` (Read, Verify or Blank check),
    // called by the receive dispatch while its flag is set.
    void blockReplied(Operation op, const std::uint8_t *Buffer, int count);
    // The reply to the operation's block request could not be told from
    // line noise: ends it as a bad frame.
    void replyGarbled(Operation op);

    struct Kind; // what distinguishes the three operations

private:
    void start(const Kind &kind, std::vector<std::int32_t> blocks, std::vector<bool> compared = {},
               bool wholeChip = false);
    void start(const Kind &kind);
    void issueNextBlock(const Kind &kind);
    void sendBlockRequest(RequestAddress address);
    void finish(const Kind &kind);
    // The block's bytes as the reply gave them, each used as the kind says;
    // a verify keeps the block when it differs.
    void takeBlock(const Kind &kind, std::int32_t block);
    // After the pass: the blocks that differed, asked for again.
    void readDifferingAgain(const Kind &kind);
    // The block read again gave the bytes it gave the first time.
    bool readsAsBefore(std::int32_t block) const;
    bool compares(std::int32_t address) const;
    void end(const Kind &kind, OutcomeKind outcome, std::optional<std::uint8_t> code = std::nullopt);

    Link &m_link;
    LinkState &m_state;
    ChipParams &m_chip;
    ImageBuffer &m_image;
    std::vector<std::int32_t> m_blocks; // the blocks to read, in order
    std::size_t m_nextBlock = 0;
    std::vector<bool> m_compared; // empty: every address
    bool m_wholeChip = true;      // every block is read

    // A block of a verify that differed, as the pass read it.
    struct FirstReading {
        std::int32_t block = 0;
        std::array<std::uint8_t, kBlockSize> bytes{};
    };
    std::vector<FirstReading> m_differing; // in the order read
    bool m_readingAgain = false;           // the blocks asked for are m_differing's
};
