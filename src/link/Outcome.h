// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Operation.h"

#include <cstdint>
#include <optional>

// How a chip operation ended. Every operation the engines start ends with
// exactly one outcome, and the outcome says only what happened on the line.
enum class OutcomeKind {
    Done,        // the box confirmed the whole operation
    Mismatch,    // a verify compared every byte and some differ from the image
    NotBlank,    // a blank check read every byte and some are not erased
    BoxError,    // the box answered with a code that is not the awaited one
    BadFrame,    // a reply failed its sum, or could not be told from line noise
    NoReply,     // no reply came within the watchdog's time
    LineLost,    // the port failed under the program (an adapter unplugged)
    LineEchoes,  // the reply was the request itself: a loopback plug or a half-duplex adapter, no box
    LineUnsteady, // a verify's block that differed read differently when read again: the line, not the chip
    PortNotOpen, // the request went out while no port was open
    Interrupted, // stopped on request after the exchange under way
};

// What an operation really did by the time it ended.
struct OperationProgress {
    int bytesRead = 0;         // chip bytes received in intact block replies
    int pagesAcknowledged = 0; // pages whose every data pack the box acknowledged
    int differences = 0;       // among the bytes read: mismatches (Verify) or bytes not erased (Blank check)
};

struct OperationOutcome {
    Operation operation = Operation::Read;
    OutcomeKind kind = OutcomeKind::NoReply;
    std::optional<std::uint8_t> code;          // the box's reply code, where it sent one
    OperationProgress progress;
    std::optional<std::uint8_t> registerValue; // a register read that was done

    bool succeeded() const { return kind == OutcomeKind::Done; }
};
