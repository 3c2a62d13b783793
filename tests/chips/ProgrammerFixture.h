// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/Programmer.h"
#include "support/FakeLinkClock.h"
#include "support/FakeSerialPort.h"
#include "support/RecordingEvents.h"
#include "ui/presenter/WindowCommands.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

using Frame = FakeSerialPort::Frame;

// A box that answers without looking at addresses: block reads get the next
// eight bytes of `chip` (in request order) with byte 9 = 0x90 + the block's
// number, and a block request it was sent before gets the same reply again,
// as a chip reads the same twice; page requests 11, data packs,
// erases and register writes 16, register reads 6 and `statusRegister`.
// `overrides` replaces the answer to the request of that index (0-based;
// an empty frame is silence); a reply is followed by the end of its burst.
struct ScriptedBox {
    std::vector<std::uint8_t> chip = std::vector<std::uint8_t>(65536, 0xFF);
    std::uint8_t statusRegister = 0;
    std::map<int, Frame> overrides;
    int requests = 0;
    int blocksRead = 0;
    std::map<std::uint64_t, int> blockOfAddress; // each block request's bytes 1..8 (its address) so far, and its block

    Frame answer(const Frame &request);
};

inline Frame blockReply(const std::uint8_t *data, std::uint8_t byte9 = 0)
{
    // Filled in place rather than grown: GCC 12 at -O2 takes the insert of
    // eight bytes into a one-byte vector for a write out of bounds.
    Frame reply(12);
    reply[0] = 4;
    std::copy(data, data + 8, reply.begin() + 1);
    reply[9] = byte9;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += reply[std::size_t(i)];
    reply[10] = std::uint8_t(sum >> 8);
    reply[11] = std::uint8_t(sum & 0xFF);
    return reply;
}

inline Frame ScriptedBox::answer(const Frame &request)
{
    const int index = requests++;
    Frame reply;
    switch (request.at(0)) {
    case 4: {
        // Byte 9 differs from block to block, so that what the next request
        // carries there shows where it came from.
        // The bytes after the chip's mode carry what the last reply left there.
        std::uint64_t address = 0;
        for (std::size_t i = 1; i <= 8; ++i)
            address = address << 8 | request.at(i);
        const auto [asked, first] = blockOfAddress.try_emplace(address, blocksRead);
        if (first)
            ++blocksRead;
        const int block = asked->second;
        reply = blockReply(&chip[std::size_t(8 * block) % chip.size()], std::uint8_t(0x90 + block));
        break;
    }
    case 2: reply = {11}; break;
    case 6: reply = {6, statusRegister}; break;
    case 7: statusRegister = request.at(1); reply = {16}; break;
    default: reply = {16}; break;
    }
    if (auto it = overrides.find(index); it != overrides.end())
        reply = it->second;
    return reply;
}

// The whole logic over a fake port whose replies come from a scripted box,
// presented to recording windows whose dialogs clear the link state when
// they close.
struct ProgrammerFixture {
    FakeSerialPort port;
    FakeLinkClock clock;
    RecordingWindows windows;
    RecordingEvents events{windows};
    Programmer programmer{port, clock, events};
    ScriptedBox box;
    std::deque<Frame> replies;
    // Answers each request with the scripted box unless replaced.
    std::function<Frame(const Frame &)> respond = [this](const Frame &r) { return box.answer(r); };

    explicit ProgrammerFixture(const char *chipItem = "A24C01")
    {
        windows.onClose = [this](Dialog) { programmer.clearLinkState(); };
        port.open(QStringLiteral("COM1"));
        port.onWrite = [this](const Frame &request) { replies.push_back(respond(request)); };
        programmer.image().fillBlank();
        select(chipItem);
    }

    void select(const char *item) { chooseChip(programmer, windows, *findChip(item)); }

    // Delivers replies, one burst each, until the box has nothing more to say.
    void run()
    {
        while (!replies.empty()) {
            const Frame reply = replies.front();
            replies.pop_front();
            if (!reply.empty())
                port.burst(reply);
        }
    }

    // The requests written with a given command byte.
    std::vector<Frame> requestsOf(std::uint8_t command) const
    {
        std::vector<Frame> out;
        for (const Frame &w : port.writes)
            if (w.at(0) == command)
                out.push_back(w);
        return out;
    }

    bool idle() const
    {
        const LinkState &s = programmer.state();
        return !s.AwaitingReply && !s.Erasing && !s.Writing && !s.Reading && !s.Verifying && !s.RegReading
               && !s.RegWriting && !s.BlankChecking;
    }
};
