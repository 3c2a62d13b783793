// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <optional>
#include <vector>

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

    // The operations. Each reports to the events: started with its total,
    // progressed, ended with its outcome.
    // Read puts the chip into the shadow image and, once every block has
    // come, copies it over the working image; Verify compares the chip with
    // the working image; Blank check looks for bytes that are not 0xFF.
    void startRead() { m_blockRead.startRead(); }
    void startVerify() { m_blockRead.startVerify(); }
    void startBlankCheck() { m_blockRead.startBlankCheck(); }
    // Reads only these blocks of 8 bytes (ascending) into the shadow image.
    void startReadBlocks(std::vector<std::int32_t> blocks) { m_blockRead.startReadBlocks(std::move(blocks)); }
    // Verifies only these blocks of 8 bytes (ascending); with `compared` (an
    // entry per address) only the addresses it marks count.
    void startVerifyBlocks(std::vector<std::int32_t> blocks, std::vector<bool> compared = {})
    {
        m_blockRead.startVerifyBlocks(std::move(blocks), std::move(compared));
    }
    // Programs every page, or only these pages (ascending page numbers).
    void startProgram() { m_program.start(); }
    void startProgramPages(std::vector<std::int32_t> pages) { m_program.startPages(std::move(pages)); }
    void startErase() { m_eraseRegister.startErase(); }
    void startRegisterRead() { m_eraseRegister.startRegisterRead(); }
    // Writes `value` (bit 0 = B0) into the status register.
    void startRegisterWrite(std::uint8_t value) { m_eraseRegister.startRegisterWrite(value); }

    // Stops the running Read, Program, Verify or Blank check after the
    // exchange or page under way; it ends as Interrupted. A Read stopped so
    // leaves the working image as it was.
    void requestStop() { m_link.requestStop(); }

    // The port. choosePort names the port that openPortLater opens; the
    // openPortNumber ones choose COMn (n = 1..8) and open it, the later ones
    // with the box's settling waits on the event loop. `opened` gets true
    // once the commands are enabled, or false after the port-busy message.
    void choosePort(const QString &portName) { m_state.PortName = portName; }
    void openPortLater(std::function<void(bool)> opened) { m_link.openPortLater(std::move(opened)); }
    void openPortNumber(int n) { m_link.openPortNumber(n); }
    void openPortNumberLater(int n, std::function<void(bool)> opened)
    {
        m_link.openPortNumberLater(n, std::move(opened));
    }
    void closePort() { m_link.closePort(); }
    // Why the last open failed; nothing after an open that succeeded.
    std::optional<PortFailure> openFailure() const { return m_link.openFailure(); }
    // How long the box is given to settle after the port opens (a simulated
    // box needs none), and who hears that the waits begin.
    void setSettleWaits(int beforeLinesMs, int afterLinesMs) { m_link.setSettleWaits(beforeLinesMs, afterLinesMs); }
    void setSettleListener(std::function<void(int milliseconds)> listener)
    {
        m_link.setSettleListener(std::move(listener));
    }
    // Switches the receive side to the old silence-delimited bursts.
    void setClassicBursts(bool on) { m_link.setClassicBursts(on); }
    // Where the port hands what it receives, for one that passes it on.
    SerialReceiver &receiver() { return m_link; }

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

    // The link's state, read only: the link and the engines change it.
    const LinkState &state() const { return m_state; }
    ChipParams &chip() { return m_chip; }
    const ChipParams &chip() const { return m_chip; }
    ImageBuffer &image() { return *m_image; }
    const ImageBuffer &image() const { return *m_image; }

private:
    // Tests put the link into states that only a box brings about.
    friend struct ProgrammerTestAccess;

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
