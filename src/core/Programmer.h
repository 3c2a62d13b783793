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
// work on them. The main window owns one and forwards its commands to it;
// tests drive it through a fake port, a fake clock and recording windows.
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
    std::function<void(std::int32_t block, const std::uint8_t *reply, int count)> onBlockReply;

    LinkState state;
    ChipParams chip;

private:
    std::unique_ptr<ImageBuffer> m_image; // 128 KiB, kept off the stack

public:
    ImageBuffer &image;
    Link link;
    ChipSelector chips;
    BlockReadEngine blockRead;
    ProgramEngine program;
    EraseRegisterEngine eraseRegister;
    FileFun files;

private:
    void blockReplied(const std::uint8_t *reply, int count);

    WindowServices &m_windows;
};
