// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ImageBuffer.h"

#include <algorithm>

void ImageBuffer::fillBlank()
{
    BinCode.fill(kFillValue);
}

void ImageBuffer::backUpToShadow()
{
    ShadowCode = BinCode;
}

void ImageBuffer::restoreFromShadow()
{
    BinCode = ShadowCode;
}

std::uint32_t imageChecksum(const Image &image, int bufferSize)
{
    // Rounds up to whole rows: 12 gives (12 + 15) / 16 = 1 row, 16 bytes. The clamp stops at 4096
    // rows, so the loop stays inside the image.
    const int rows = (std::clamp(bufferSize, 0, kImageSize) + 15) / 16;
    std::uint32_t sum = 0;
    for (int i = 0; i < rows * 16; ++i)
        sum += image[static_cast<std::size_t>(i)];
    return sum;
}
