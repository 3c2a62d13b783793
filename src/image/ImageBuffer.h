#pragma once

#include "image/Image.h"

#include <cstdint>

// The working image and its shadow: 64 KiB each, never resized. The shadow
// is the backup during a file load and the receiving area of a chip Read.
struct ImageBuffer {
    Image BinCode{};
    Image ShadowCode{};

    // All 65536 bytes of BinCode to 0xFF; does not redraw.
    void BinCodeInit();
    // Direction exactly 1 backs BinCode up into ShadowCode; any other value
    // restores ShadowCode over BinCode. Always the whole image.
    void CopyCode(std::uint8_t Direction);
};

// The 32-bit sum of the bytes the grid shows for a buffer size: whole rows
// of 16, so a 12-byte chip counts bytes 0..15.
std::uint32_t imageChecksum(const Image &image, int bufferSize);
