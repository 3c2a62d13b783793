// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkState.h"
#include "link/Protocol.h"

#include <array>
#include <cstdint>

// The seven operations that wait for a reply, in the order in which the
// receive handler and the watchdog test their flags.
enum class Operation { Erase, Write, Read, Verify, RegRead, RegWrite, BlankCheck };

// How a reply to an operation's request looks on the wire: how many bytes it
// takes, which first byte announces success, and whether it carries the
// pack sum in its last two bytes (a block reply does). A reply whose first
// byte is something else is an error report, which may be shorter.
struct ReplyShape {
    int length;
    std::uint8_t successCode;
    bool summed;
};

struct OperationInfo {
    Operation op;
    bool LinkState::*flag;
    ReplyShape reply;
};

inline constexpr std::array<OperationInfo, 7> kOperations{{
    {Operation::Erase, &LinkState::Erasing, {1, ReplyCode::Done, false}},
    {Operation::Write, &LinkState::Writing, {1, ReplyCode::Done, false}},
    {Operation::Read, &LinkState::Reading, {12, ReplyCode::BlockData, true}},
    {Operation::Verify, &LinkState::Verifying, {12, ReplyCode::BlockData, true}},
    {Operation::RegRead, &LinkState::RegReading, {2, ReplyCode::RegisterData, false}},
    {Operation::RegWrite, &LinkState::RegWriting, {1, ReplyCode::Done, false}},
    {Operation::BlankCheck, &LinkState::BlankChecking, {12, ReplyCode::BlockData, true}},
}};

inline const OperationInfo &operationInfo(Operation op)
{
    return kOperations[static_cast<std::size_t>(op)];
}

// The reply that `op` waits for after sending a request whose command byte
// is `command`.
inline ReplyShape awaitedReply(Operation op, std::uint8_t command)
{
    ReplyShape shape = operationInfo(op).reply;
    if (op == Operation::Write && command == Request::PageWriteStart)
        shape.successCode = ReplyCode::PageAck;
    return shape;
}
