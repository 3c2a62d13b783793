// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/Gang.h"
#include "production/StationBoxes.h"

// A gang of boxes as a station's boxes.
class GangStation : public StationBoxes {
public:
    explicit GangStation(Gang &gang) : m_gang(gang) {}

    std::size_t count() const override;
    std::vector<std::size_t> open() override;
    std::vector<std::size_t> reopen(const std::vector<std::size_t> &boxes) override;
    std::vector<bool> peek(const std::vector<std::size_t> &boxes, const std::vector<std::int32_t> &blocks) override;
    const std::vector<std::uint8_t> &chipBytes(std::size_t box) const override;
    void runChips(const std::vector<std::size_t> &boxes) override;
    bool isOpen(std::size_t box) const override;
    void closeAll() override;
    int interruptedBy() const override;
    Image &image(std::size_t box) override;
    void setNextSerial(std::size_t box, const std::optional<ChipSerial> &serial) override;
    BoxReport &report(std::size_t box) override;

private:
    BoxRun &box(std::size_t index) const { return *m_gang.boxes()[index]; }
    std::vector<BoxRun *> runs(const std::vector<std::size_t> &boxes) const;
    // The places of `opened` among the gang's boxes, in order.
    std::vector<std::size_t> places(const std::vector<BoxRun *> &opened) const;

    Gang &m_gang;
};
