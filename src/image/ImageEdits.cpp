// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ImageEdits.h"

#include <algorithm>

namespace {
bool insideChip(int address, int size)
{
    return address >= 0 && address < std::min(size, kImageSize);
}
} // namespace

ImageEdits::ImageEdits(Image &image) : m_image(image), m_kept(image) {}

bool ImageEdits::change(int address, std::uint8_t value, int size)
{
    if (!insideChip(address, size))
        return false;
    std::uint8_t &byte = m_image[std::size_t(address)];
    if (byte != value) {
        m_done.push_back({address, byte, value});
        m_undone.clear();
        byte = value;
    }
    return true;
}

int ImageEdits::undo(int size)
{
    if (m_done.empty() || !insideChip(m_done.back().address, size))
        return -1;
    const Step step = m_done.back();
    m_done.pop_back();
    m_image[std::size_t(step.address)] = step.before;
    m_undone.push_back(step);
    return step.address;
}

int ImageEdits::redo(int size)
{
    if (m_undone.empty() || !insideChip(m_undone.back().address, size))
        return -1;
    const Step step = m_undone.back();
    m_undone.pop_back();
    m_image[std::size_t(step.address)] = step.after;
    m_done.push_back(step);
    return step.address;
}

bool ImageEdits::isEdited(int address) const
{
    return address >= 0 && address < kImageSize && m_image[std::size_t(address)] != m_kept[std::size_t(address)];
}

bool ImageEdits::anyEdited() const
{
    return m_image != m_kept;
}

void ImageEdits::keep()
{
    m_kept = m_image;
}

void ImageEdits::forget()
{
    m_kept = m_image;
    m_done.clear();
    m_undone.clear();
}
