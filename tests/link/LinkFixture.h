// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Link.h"
#include "support/FakeLinkClock.h"
#include "support/FakeSerialPort.h"
#include "support/RecordingEvents.h"

// A link over a fake port and a fake clock, presented to recording windows
// whose dialogs clear the link state when they close, as the real ones do.
struct LinkFixture {
    LinkState state;
    FakeSerialPort port;
    FakeLinkClock clock;
    RecordingWindows windows;
    RecordingEvents events{windows};
    Link link{state, port, clock, events};

    LinkFixture()
    {
        windows.onClose = [this](Dialog) {
            link.clearReply();
            link.clearOperationState();
        };
    }
};

inline TPack packOf(std::initializer_list<int> bytes)
{
    TPack pack{};
    int i = 0;
    for (int b : bytes)
        pack[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(b);
    return pack;
}
