// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ImageEdits.h"

#include <algorithm>

namespace {
bool insideChip(int address, int size)
{
    // The smaller of the two limits keeps the index inside the array even when `size` is larger
    // than the image.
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
        m_done.push_back({address, byte, value, nullptr});
        // The steps taken back belong to a history this change departs from; repeating them would
        // write bytes over a different state.
        m_undone.clear();
        byte = value;
    }
    return true;
}

bool ImageEdits::canStep(const Step &step, int size) const
{
    // A whole step carries `kWholeImage` as its address, which `insideChip` always rejects, so it
    // is let through first, whatever the chip's size.
    return step.whole || insideChip(step.address, size);
}

int ImageEdits::undo(int size)
{
    if (m_done.empty() || !canStep(m_done.back(), size))
        return -1;
    // A copy, because `pop_back` destroys the element; it also holds a share of the `WholeChange`
    // read below.
    const Step step = m_done.back();
    m_done.pop_back();
    m_undone.push_back(step);
    if (step.whole) {
        m_image = step.whole->before;
        m_kept = step.whole->keptBefore;
        m_wholeShown = step.whole->shownBefore;
        return kWholeImage;
    }
    m_image[std::size_t(step.address)] = step.before;
    return step.address;
}

int ImageEdits::redo(int size)
{
    if (m_undone.empty() || !canStep(m_undone.back(), size))
        return -1;
    const Step step = m_undone.back();
    m_undone.pop_back();
    m_done.push_back(step);
    if (step.whole) {
        m_image = step.whole->after;
        m_kept = step.whole->keptAfter;
        m_wholeShown.clear();
        return kWholeImage;
    }
    m_image[std::size_t(step.address)] = step.after;
    return step.address;
}

void ImageEdits::replaceWhole(const Image &with, const QString &shownBefore)
{
    pushWhole(with, with, shownBefore);
}

void ImageEdits::replaceWholeUnkept(const Image &with)
{
    // The kept image stays as it is, so each byte of `with` that differs from it counts as edited.
    pushWhole(with, m_kept, {});
}

void ImageEdits::pushWhole(const Image &with, const Image &keptAfter, const QString &shownBefore)
{
    // Both old images are copied here, before the assignments below overwrite them. Copies of the
    // step share this one block instead of duplicating its four images.
    auto change = std::make_shared<WholeChange>(WholeChange{m_image, m_kept, with, keptAfter, shownBefore});
    m_image = change->after;
    m_kept = change->keptAfter;
    m_done.push_back({kWholeImage, 0, 0, std::move(change)});
    m_undone.clear();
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
    // Only the reference moves: a byte changed from 11 to 22, kept and then undone holds 11
    // against a kept 22, and counts as edited.
    m_kept = m_image;
}

void ImageEdits::forget()
{
    m_kept = m_image;
    m_done.clear();
    m_undone.clear();
}
