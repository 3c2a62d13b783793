// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A misbehaviour the simulated box shows once, at the Nth request it handles
// after being told (N counts from 1 and includes requests with a bad sum).
//
// The box itself acts on these kinds (SimulatedBox):
// - ErrorCode: the request is not carried out; the reply is the one byte `code`.
// - WrongChecksum: the request is carried out; a block-data reply goes out
//   with its low sum byte off by one. Other replies carry no sum and go out
//   unchanged.
// - Silence: the request is not carried out and nothing is answered.
// - DataRefused: a data pack is answered 11 (the page-write start's code)
//   instead of 16 and its bytes are not taken. Other requests are answered
//   as usual.
// - ReadRefused: a block read is answered with the lone byte 11. Other
//   requests are answered as usual.
// - NoisyErrorCode: the request is not carried out; the reply is the stray
//   bytes `noise` followed by the error `code`, in one write.
// - StaleReply: the request is carried out, but the reply to the request
//   before it goes out again in place of this one's: a late or repeated
//   reply that the program cannot tell from the one it waits for (a block
//   reply carries no address).
//
// The others change only how the reply travels on the line and are carried
// out by the line (BoxLine); the request itself is carried out as usual:
// - SplitReply: the reply is sent in two parts with a pause of more than
//   100 ms between them (a one-byte reply is sent after the pause).
// - ExtraBytes: the reply is followed, in the same write, by a second copy of
//   itself (two replies' worth of bytes in one burst).
// - LateSurplus: 3 ms after the reply two more bytes follow (55 04), in a
//   write of their own.
// - DoubledReply: a one-byte reply (an acknowledgement) goes out twice, the
//   copy 1 ms after the first, in a write of its own (while the program's
//   next request may already be on the line). Longer replies go out once.
// - BytePerWrite: the reply goes out one byte at a time, each byte in a
//   write of its own, 1 ms apart (on a paced line at its own byte time).
// - NoiseInFront: two bytes of line noise (00 FF) come right in front of the
//   reply, in the same write.
// - LookalikeNoise: nine stray bytes that hold pieces of replies
//   (00 FF 55 AA 04 0B 10 06 A5) come right in front of the reply, in the
//   same write.
// - StrayThenSplit: one stray byte (55) and the first half of the reply go
//   out together, the rest after a pause of more than 100 ms.
// - StrayByte: 20 ms after the reply one stray byte (55) follows, while the
//   program is idle or shows its message when this was an operation's last
//   request.
// - LateReply: the reply goes out `delayMs` after the request came in.
// - Unplug: the request is not answered and the box goes away: the line
//   closes its end (see BoxLine::onUnplug for what comes back).
// - UnplugAfterOpen: not tied to a request: the box goes away as Unplug
//   does `delayMs` after the program opens the line's pseudo-terminal, even
//   when no request came. Only a line given the fault before it starts
//   serving watches for the open.
struct BoxFault {
    enum class Kind {
        None,
        ErrorCode,
        WrongChecksum,
        Silence,
        DataRefused,
        ReadRefused,
        NoisyErrorCode,
        StaleReply,
        SplitReply,
        ExtraBytes,
        LateSurplus,
        DoubledReply,
        BytePerWrite,
        NoiseInFront,
        LookalikeNoise,
        StrayThenSplit,
        StrayByte,
        LateReply,
        Unplug,
        UnplugAfterOpen,
    };

    static constexpr int kDefaultDelayMs = 9900;

    Kind kind = Kind::None;
    int atRequest = 1;
    std::uint8_t code = 13;
    std::vector<std::uint8_t> noise{0x3C, 0x10}; // in front of NoisyErrorCode's code
    int delayMs = kDefaultDelayMs;                // LateReply, UnplugAfterOpen
};

// The faults that random faults draw from: after each of them every
// operation still succeeds, even when the program sends its next request
// the moment a reply is in. They change only how an intact reply travels,
// or add bytes in the same write as a block reply, whose sum tells it from
// the bytes around it. A reply without a sum (an acknowledgement, the
// register value) must come alone: the program takes any other byte that
// comes with it as a garbled reply. So faults that send bytes in a write of
// their own after the reply (late surplus, a doubled acknowledgement, a
// stray byte) are not drawn: the program may already wait for its next
// reply, maybe one without a sum, and they would come in front of it.
struct HarmlessFault {
    BoxFault::Kind kind;
    bool blockRepliesOnly; // given only to a request answered with block data
};

inline constexpr std::array<HarmlessFault, 4> kHarmlessFaults{{
    {BoxFault::Kind::SplitReply, false},
    {BoxFault::Kind::BytePerWrite, false},
    {BoxFault::Kind::ExtraBytes, true},
    {BoxFault::Kind::NoiseInFront, true},
}};
