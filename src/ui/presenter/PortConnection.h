// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"

#include <array>
#include <functional>

class Programmer;

// Opens a port while the window goes on: the box is given its settling
// time on the event loop, so menus, the grid and the keyboard answer
// meanwhile. Until the box is ready the operation commands stay disabled;
// whatever the logic enables or disables in the meantime (the port becoming
// ready, a chip chosen) is kept and applied once the open has ended, so
// that the commands then stand as they would after a blocking open.
class PortConnection {
public:
    // `apply` enables or disables a command's item; `connectingShown` says
    // whether the window shows that it waits for the box.
    PortConnection(Programmer &programmer, WindowServices &windows, std::function<void(Command, bool)> apply,
                   std::function<void(bool)> connectingShown);

    // Marks port COMn and opens it. `ended` runs once the open has ended,
    // with true when the box is ready; a later open replaces an earlier
    // one that has not ended, whose `ended` then never runs.
    void open(int n, std::function<void(bool ready)> ended = {});
    bool connecting() const { return m_connecting; }

    // A command's state as the logic asks for it: applied at once, or kept
    // for the end of the open under way.
    void setCommand(Command command, bool on);

private:
    void finish(bool ready, const std::function<void(bool)> &ended);

    Programmer &m_programmer;
    WindowServices &m_windows;
    std::function<void(Command, bool)> m_apply;
    std::function<void(bool)> m_connectingShown;
    std::array<bool, std::size(kOperationCommands)> m_wanted{};
    bool m_connecting = false;
};
