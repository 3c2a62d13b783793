// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/GangStation.h"

#include <algorithm>

std::size_t GangStation::count() const
{
    return m_gang.boxes().size();
}

std::vector<BoxRun *> GangStation::runs(const std::vector<std::size_t> &boxes) const
{
    std::vector<BoxRun *> runs;
    runs.reserve(boxes.size());
    for (std::size_t index : boxes)
        runs.push_back(&box(index));
    return runs;
}

std::vector<std::size_t> GangStation::places(const std::vector<BoxRun *> &opened) const
{
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < count(); ++i) {
        if (std::find(opened.begin(), opened.end(), &box(i)) != opened.end())
            places.push_back(i);
    }
    return places;
}

std::vector<std::size_t> GangStation::open()
{
    return places(m_gang.open());
}

std::vector<std::size_t> GangStation::reopen(const std::vector<std::size_t> &boxes)
{
    return places(m_gang.open(runs(boxes)));
}

std::vector<bool> GangStation::peek(const std::vector<std::size_t> &boxes, const std::vector<std::int32_t> &blocks)
{
    return m_gang.peek(runs(boxes), blocks);
}

const std::vector<std::uint8_t> &GangStation::chipBytes(std::size_t index) const
{
    return box(index).chipBytes();
}

void GangStation::runChips(const std::vector<std::size_t> &boxes)
{
    m_gang.runChips(runs(boxes));
}

bool GangStation::isOpen(std::size_t index) const
{
    return box(index).isOpen();
}

void GangStation::closeAll()
{
    for (const std::unique_ptr<BoxRun> &run : m_gang.boxes())
        run->close();
}

int GangStation::interruptedBy() const
{
    return m_gang.interruptedBy();
}

Image &GangStation::image(std::size_t index)
{
    return box(index).programmer().image().BinCode;
}

void GangStation::setNextSerial(std::size_t index, const std::optional<ChipSerial> &serial)
{
    box(index).setNextSerial(serial);
}

BoxReport &GangStation::report(std::size_t index)
{
    return box(index).report();
}
