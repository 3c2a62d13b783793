// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Outcome.h"
#include "link/PortFailure.h"

// What the link and the chip engines tell the front end that drives them:
// an operation started (with the total its progress counts up to), moved
// on, or ended with its outcome; the port is ready for operations, or did
// not become ready. The link has cleared its own state before it reports an
// end, so a front end may start the next operation from there. The window
// turns these into its dialogs and message boxes, the command line into its
// progress and report.
class OperationEvents {
public:
    virtual ~OperationEvents() = default;

    virtual void operationStarted(Operation op, int total) = 0;
    virtual void operationProgressed(Operation op, int position) = 0;
    virtual void operationEnded(const OperationOutcome &outcome) = 0;

    // The port opened and the box has settled.
    virtual void portReady() = 0;
    // The port did not open (`why` says so), or the line was lost while the
    // box settled.
    virtual void portFailed(PortFailure why) = 0;
};
