// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/GangStation.h"

#include <algorithm>

std::size_t GangStation::count() const
{
    return m_gang.boxes().size();
}

std::vector<std::size_t> GangStation::open()
{
    const std::vector<BoxRun *> opened = m_gang.open();
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < count(); ++i) {
        if (std::find(opened.begin(), opened.end(), &box(i)) != opened.end())
            places.push_back(i);
    }
    return places;
}

void GangStation::runChips(const std::vector<std::size_t> &boxes)
{
    std::vector<BoxRun *> runs;
    runs.reserve(boxes.size());
    for (std::size_t index : boxes)
        runs.push_back(&box(index));
    m_gang.runChips(runs);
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
