#pragma once

#include "link/LinkState.h"
#include "core/WindowServices.h"

#include <array>

// The seven operations that wait for a reply, in the order in which the
// receive handler and the watchdog test their flags.
enum class Operation { Erase, Write, Read, Verify, RegRead, RegWrite, BlankCheck };

// How a reply to an operation's request looks on the wire: how many bytes it
// takes and which first byte announces success. A reply whose first byte is
// something else is an error report, which may be shorter.
struct ReplyShape {
    int length;
    int successCode; // -1: a one-byte status reply, complete as soon as it arrives
};

struct OperationInfo {
    Operation op;
    bool LinkState::*flag;
    Dialog dialog;      // the dialog the watchdog closes for it
    ReplyShape reply;
};

inline constexpr std::array<OperationInfo, 7> kOperations{{
    {Operation::Erase, &LinkState::Erasing, Dialog::Erasure, {1, -1}},
    {Operation::Write, &LinkState::Writing, Dialog::Write, {1, -1}},
    {Operation::Read, &LinkState::Reading, Dialog::Read, {12, 4}},
    {Operation::Verify, &LinkState::Verifying, Dialog::Verify, {12, 4}},
    {Operation::RegRead, &LinkState::RegReading, Dialog::Password, {2, 6}},
    {Operation::RegWrite, &LinkState::RegWriting, Dialog::Password, {1, -1}},
    {Operation::BlankCheck, &LinkState::BlankChecking, Dialog::Zero, {12, 4}},
}};

inline const OperationInfo &operationInfo(Operation op)
{
    return kOperations[static_cast<std::size_t>(op)];
}
