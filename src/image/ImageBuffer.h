// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/Image.h"

#include <cstdint>

// The working image and its shadow: 64 KiB each, never resized. The shadow
// is the backup during a file load and the receiving area of a chip Read.
struct ImageBuffer {
    Image BinCode{};
    Image ShadowCode{};

    // All 65536 bytes of BinCode to 0xFF; does not redraw.
    void fillBlank();
    // The whole working image into the shadow, and back.
    void backUpToShadow();
    void restoreFromShadow();
};

// The 32-bit sum of the bytes the grid shows for a buffer size: whole rows
// of 16, so a 12-byte chip counts bytes 0..15.
std::uint32_t imageChecksum(const Image &image, int bufferSize);
