// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/BoxReport.h"
#include "image/Image.h"

#include <cstddef>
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
