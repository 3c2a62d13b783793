// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The 12-byte frame exchanged with the programmer box in both directions:
// byte 0 command or reply code, bytes 1..8 parameters or data, byte 9
// reserved, bytes 10..11 the 16-bit sum of bytes 0..9, high byte first.
using TPack = std::array<std::uint8_t, 12>;

// The plain sum of bytes 0..9 of a frame; at most 10 * 255 = 0x09F6.
inline int frameSum(const std::uint8_t *frame)
{
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += frame[i];
    return sum;
}

// Whether a 12-byte frame carries the sum of its bytes 0..9 in bytes 10..11.
inline bool frameCarriesItsSum(const std::uint8_t *frame)
{
    const int sum = frameSum(frame);
    return frame[10] == ((sum >> 8) & 0xFF) && frame[11] == (sum & 0xFF);
}

// Everything that ties the serial line to the running operation. One
// instance for the whole program, touched only on the GUI thread; all zero,
// false or empty at start.
struct LinkState {
    TPack SendBuf{};              // outgoing frame, never cleared
    std::uint8_t ReplyCode = 0;   // latest status byte
    TPack ReplyBuf{};             // latest block reply, or register reply in bytes 0..1

    QString PortName;
    bool PortOpen = false;
    bool AwaitingReply = false;

    // Operation flags, in the order the receive handler tests them.
    bool Erasing = false;
    bool Writing = false;
    bool Reading = false;
    bool Verifying = false;
    bool RegReading = false;
    bool RegWriting = false;
    bool BlankChecking = false;

    std::uint8_t PacksLeft = 0; // Program: data packs left in the page under way
    std::int32_t BlockIndex = 0; // the next block (Read, Verify, Blank check) or page (Program) to request
    std::int32_t NextByte = 0;  // Program: the image address of the next data byte
};
