#pragma once

#include <cstdint>

// A misbehaviour the simulated box shows once, at the Nth request it handles
// after being told (N counts from 1 and includes requests with a bad sum).
//
// The box itself acts on the first three kinds; the last two change only how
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
struct BoxFault {
    enum class Kind { None, ErrorCode, WrongChecksum, Silence, SplitReply, ExtraBytes };

    Kind kind = Kind::None;
    int atRequest = 1;
    std::uint8_t code = 13;
};
