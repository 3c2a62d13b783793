// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/BoxReport.h"
#include "image/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What a station needs of its boxes, each named by its place (0, 1, ...):
// their ports opened once, a chip run on each of several at once, and
// their reports.
class StationBoxes {
public:
    virtual ~StationBoxes() = default;

    virtual std::size_t count() const = 0;
    // Opens every box's port at once; the boxes whose ports opened, in order.
    virtual std::vector<std::size_t> open() = 0;
    // Opens the ports of `boxes` again (a box whose port was lost, once its
    // device is back), each settling as at the start; those that opened.
    virtual std::vector<std::size_t> reopen(const std::vector<std::size_t> &boxes) = 0;
    // Reads `blocks` of the chip in each of `boxes` at once, before any
    // number is taken for it; per box, whether it read them (a box that
    // did not has its report filled in as a failed chip's).
    virtual std::vector<bool> peek(const std::vector<std::size_t> &boxes, const std::vector<std::int32_t> &blocks) = 0;
    // The chip's bytes by address, as the box's last peek read them.
    virtual const std::vector<std::uint8_t> &chipBytes(std::size_t box) const = 0;
    // Runs the next chip on each of `boxes` at once; returns when all are done.
    virtual void runChips(const std::vector<std::size_t> &boxes) = 0;
    // Whether the box's port is still open (a lost port closes it).
    virtual bool isOpen(std::size_t box) const = 0;
    // Closes every port.
    virtual void closeAll() = 0;
    // The signal that ended the run, or 0.
    virtual int interruptedBy() const = 0;

    // The image the box's next chip is given, and the number written into it.
    virtual Image &image(std::size_t box) = 0;
    virtual void setNextSerial(std::size_t box, const std::optional<ChipSerial> &serial) = 0;

    // The box's report of its last chip.
    virtual BoxReport &report(std::size_t box) = 0;
};
