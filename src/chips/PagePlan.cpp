// SPDX-License-Identifier: GPL-3.0-or-later
#include "chips/PagePlan.h"

#include "chips/ProgramEngine.h"

#include <algorithm>

namespace {
// With 128-byte pages and 8-byte blocks this is 16 blocks a page, so page 2 starts at block 32.
constexpr int kBlocksPerPage = kProgramPageSize / kBlockSize;
} // namespace

std::vector<std::int32_t> changedPages(std::span<const std::uint8_t> wanted, std::span<const std::uint8_t> onChip,
                                       const ChipParams &chip)
{
    std::vector<std::int32_t> pages;
    const auto held = static_cast<std::int32_t>(std::min(wanted.size(), onChip.size()));
    // Limiting the size to what both buffers hold keeps the iterators below in range. A negative
    // BufferSize becomes 0, and every page is then an empty range that counts as equal.
    const std::int32_t size = std::clamp(chip.BufferSize, 0, held);
    for (std::int32_t page = 0; page < programPageCount(chip); ++page) {
        // Clamping both ends lets a short page compare only its own bytes: a 12-byte chip has one
        // page, compared over bytes 0 to 11.
        const std::int32_t first = std::min(page * kProgramPageSize, size);
        const std::int32_t last = std::min(first + kProgramPageSize, size);
        if (!std::equal(wanted.begin() + first, wanted.begin() + last, onChip.begin() + first))
            pages.push_back(page);
    }
    return pages;
}

std::vector<std::int32_t> blocksOfPages(const std::vector<std::int32_t> &pages, const ChipParams &chip)
{
    // Rounded up so that a last, partly used block is still read: 12 bytes give (12 + 7) / 8 = 2
    // blocks, and page 0 then asks for blocks 0 and 1 instead of 16.
    const std::int32_t chipBlocks = (std::max(chip.BufferSize, 0) + kBlockSize - 1) / kBlockSize;
    std::vector<std::int32_t> blocks;
    for (std::int32_t page : pages) {
        const std::int32_t first = page * kBlocksPerPage;
        for (std::int32_t block = first; block < first + kBlocksPerPage && block < chipBlocks; ++block)
            blocks.push_back(block);
    }
    return blocks;
}

std::vector<std::int32_t> touchedPages(const std::vector<bool> &defined, const ChipParams &chip)
{
    std::vector<std::int32_t> pages;
    const auto size = std::min(defined.size(), static_cast<std::size_t>(std::max(chip.BufferSize, 0)));
    for (std::int32_t page = 0; page < programPageCount(chip); ++page) {
        // Marks beyond the chip's size are ignored, and a page past the end of `defined` becomes
        // an empty range, for which any_of is false.
        const std::size_t first = std::min(static_cast<std::size_t>(page) * kProgramPageSize, size);
        const std::size_t last = std::min(first + kProgramPageSize, size);
        if (std::any_of(defined.begin() + static_cast<std::ptrdiff_t>(first),
                        defined.begin() + static_cast<std::ptrdiff_t>(last), [](bool d) { return d; }))
            pages.push_back(page);
    }
    return pages;
}
