#pragma once

#include <array>
#include <cstdint>

// A misbehaviour the simulated box shows once, at the Nth request it handles
// after being told (N counts from 1 and includes requests with a bad sum).
//
// The box itself acts on the first three kinds; the others change only how
// the reply travels on the line and are carried out by the line (BoxLine):
// - ErrorCode: the request is not carried out; the reply is the one byte `code`.
// - WrongChecksum: the request is carried out; a block-data reply goes out
//   with its low sum byte off by one. Other replies carry no sum and go out
//   unchanged.
// - Silence: the request is not carried out and nothing is answered.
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
// - StrayByte: 20 ms after the reply one stray byte (55) follows, while the
//   program is idle or shows its message when this was an operation's last
//   request.
// - Unplug: the request is not answered and the box goes away: the line
//   closes its end (see BoxLine::onUnplug for what comes back).
struct BoxFault {
    enum class Kind {
        None,
        ErrorCode,
        WrongChecksum,
        Silence,
        SplitReply,
        ExtraBytes,
        LateSurplus,
        DoubledReply,
        BytePerWrite,
        NoiseInFront,
        StrayByte,
        Unplug,
    };

    Kind kind = Kind::None;
    int atRequest = 1;
    std::uint8_t code = 13;
};

// The kinds after which every operation still succeeds: they change only
// how an intact reply travels, or add bytes that are not part of a reply.
inline constexpr std::array<BoxFault::Kind, 7> kHarmlessFaults{{
    BoxFault::Kind::SplitReply,
    BoxFault::Kind::ExtraBytes,
    BoxFault::Kind::LateSurplus,
    BoxFault::Kind::DoubledReply,
    BoxFault::Kind::BytePerWrite,
    BoxFault::Kind::NoiseInFront,
    BoxFault::Kind::StrayByte,
}};
