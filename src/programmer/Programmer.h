#pragma once

#include "chips/BlockReadEngine.h"
#include "chips/ChipCatalogue.h"
#include "chips/ChipParams.h"
#include "chips/EraseRegisterEngine.h"
#include "chips/ProgramEngine.h"
#include "image/ByteDifferences.h"
#include "image/ImageBuffer.h"
#include "link/Link.h"
#include "link/OperationEvents.h"

#include <cstdint>
#include <functional>
#include <memory>

// The whole logic of the program without a front end: the link state, the
// chip parameters, the two images, and the link and chip engines that work
// on them. It sits above the link, the chips and the image and ties them
// together; it reports every operation to the front end's events. The main
// window owns one, the command line owns one per box, and tests drive it
// through a fake port and a fake clock.
class Programmer {
public:
    Programmer(SerialPort &port, LinkClock &clock, OperationEvents &events);
    Programmer(const Programmer &) = delete;
    Programmer &operator=(const Programmer &) = delete;

    // Clears the reply area, the flags and the counters, as an operation
    // dialog does when it closes.
    void clearLinkState();

    // Stops the running Read, Program, Verify or Blank check after the
    // exchange or page under way; it ends as Interrupted. A Read stopped so
    // leaves the working image as it was.
    void requestStop() { m_link.requestStop(); }

    // Makes a catalogue row the current chip.
    void selectChip(const ChipRow &row);

    // Called with each reply to a block request of Read, Verify or Blank
    // check before the engine takes it: the block's number (from 0, in
    // blocks of 8 bytes) and the reply as received. Front ends that report
    // the chip's own bytes (where a verify failed) listen here.
    using BlockReplyListener = std::function<void(std::int32_t block, const std::uint8_t *reply, int count)>;
    void setBlockReplyListener(BlockReplyListener listener) { m_blockReplyListener = std::move(listener); }

    // A read that checks itself. The packs carry no sequence number, so one
    // late or repeated block reply can shift the rest of a read unseen; a
    // second read of the chip shows it. After a Read that succeeded,
    // keepFirstRead() keeps the image it left; after a second Read,
    // differencesFromFirstRead() lists every chip address where the two
    // reads differ (expected: the first read, actual: the second).
    void keepFirstRead();
    std::vector<ByteDifference> differencesFromFirstRead() const;

    LinkState &state() { return m_state; }
    const LinkState &state() const { return m_state; }
    ChipParams &chip() { return m_chip; }
    const ChipParams &chip() const { return m_chip; }
    ImageBuffer &image() { return *m_image; }
    const ImageBuffer &image() const { return *m_image; }
    Link &link() { return m_link; }
    BlockReadEngine &blockRead() { return m_blockRead; }
    ProgramEngine &program() { return m_program; }
    EraseRegisterEngine &eraseRegister() { return m_eraseRegister; }

private:
    void blockReplied(Operation op, const std::uint8_t *reply, int count);

    LinkState m_state;
    ChipParams m_chip;
    std::unique_ptr<ImageBuffer> m_image; // 128 KiB, kept off the stack
    Link m_link;
    BlockReadEngine m_blockRead;
    ProgramEngine m_program;
    EraseRegisterEngine m_eraseRegister;
    BlockReplyListener m_blockReplyListener;
    std::unique_ptr<Image> m_firstRead;
};
