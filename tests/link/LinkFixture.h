#pragma once

#include "link/Link.h"
#include "support/FakeLinkClock.h"
#include "support/FakeSerialPort.h"
#include "support/RecordingWindows.h"

// A link over a fake port, a fake clock and recording windows, with dialogs
// that clear the link state when they close, as the real ones do.
struct LinkFixture {
    LinkState state;
    FakeSerialPort port;
    FakeLinkClock clock;
    RecordingWindows windows;
    Link link{state, port, clock, windows};

    LinkFixture()
    {
        windows.onClose = [this](Dialog) {
            link.InitData();
            link.InitData2();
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
