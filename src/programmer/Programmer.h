#pragma once

#include "chips/BlockReadEngine.h"
#include "chips/ChipParams.h"
#include "chips/ChipSelector.h"
#include "chips/EraseRegisterEngine.h"
#include "chips/ProgramEngine.h"
#include "image/FileFun.h"
#include "image/ImageBuffer.h"
#include "link/Link.h"

#include <cstdint>
#include <functional>
#include <memory>

// The whole logic of the program without a window: the link state, the chip
// parameters, the two images, and the link, chip engines and file code that
// work on them. It sits above the link, the chips and the image and ties them
// together; the main window owns one and forwards its commands to it, the
// command line owns one per box, and tests drive it through a fake port, a
// fake clock and recording windows.
class Programmer {
public:
    Programmer(SerialPort &port, LinkClock &clock, WindowServices &windows);
    Programmer(const Programmer &) = delete;
    Programmer &operator=(const Programmer &) = delete;

    // What every operation dialog does when it closes: clear the reply area,
    // the flags and the counters.
    void dialogClosed();

    // The clear-buffer command.
    void N16Click();

    // Called with each reply to a block request of Read, Verify or Blank
    // check before the engine takes it: the block's number (from 0, in
    // blocks of 8 bytes) and the reply as received. Front ends that report
    // the chip's own bytes (where a verify failed) listen here.
    using BlockReplyListener = std::function<void(std::int32_t block, const std::uint8_t *reply, int count)>;
    void setBlockReplyListener(BlockReplyListener listener) { m_blockReplyListener = std::move(listener); }

    LinkState &state() { return m_state; }
    const LinkState &state() const { return m_state; }
    ChipParams &chip() { return m_chip; }
    const ChipParams &chip() const { return m_chip; }
    ImageBuffer &image() { return *m_image; }
    const ImageBuffer &image() const { return *m_image; }
    Link &link() { return m_link; }
    ChipSelector &chips() { return m_chips; }
    BlockReadEngine &blockRead() { return m_blockRead; }
    ProgramEngine &program() { return m_program; }
    EraseRegisterEngine &eraseRegister() { return m_eraseRegister; }
    FileFun &files() { return m_files; }

private:
    void blockReplied(const std::uint8_t *reply, int count);

    LinkState m_state;
    ChipParams m_chip;
    std::unique_ptr<ImageBuffer> m_image; // 128 KiB, kept off the stack
    Link m_link;
    ChipSelector m_chips;
    BlockReadEngine m_blockRead;
    ProgramEngine m_program;
    EraseRegisterEngine m_eraseRegister;
    FileFun m_files;
    WindowServices &m_windows;
    BlockReplyListener m_blockReplyListener;
};
