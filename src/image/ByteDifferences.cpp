// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ByteDifferences.h"

#include <algorithm>

std::vector<ByteDifference> byteDifferences(std::span<const std::uint8_t> expected,
                                            std::span<const std::uint8_t> actual)
{
    std::vector<ByteDifference> found;
    // Bytes past the shorter span are not reported: {1, 2, 3} against {1, 5} gives the single
    // entry {1, 2, 5}.
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (expected[i] != actual[i])
            found.push_back({static_cast<int>(i), expected[i], actual[i]});
    }
    return found;
}

std::vector<ByteDifference> bytesNotFilled(std::span<const std::uint8_t> actual, std::uint8_t fill)
{
    // A whole buffer of the fill byte stands in as the expected contents, as long as `actual`, so
    // no byte is left out.
    const std::vector<std::uint8_t> blank(actual.size(), fill);
    return byteDifferences(blank, actual);
}
