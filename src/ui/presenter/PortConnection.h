// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"

#include <QString>

#include <array>
#include <functional>

class Programmer;

// Opens a port while the window goes on: the box is given its settling
// time on the event loop, so menus, the grid and the keyboard answer
// meanwhile. Until the box is ready the operation commands stay disabled;
// whatever the logic enables or disables in the meantime (the port becoming
// ready, a chip chosen) is kept and applied once the open has ended, so
// that the commands then stand as they would after a blocking open. A port
// that did not open is no longer marked, and the commands stay off until a
// port opens; the window says why meanwhile.
class PortConnection {
public:
    // `apply` enables or disables a command's item; `stateShown` is what the
    // window says of the port: that it waits for the box, why the port chosen
    // cannot be used, or nothing.
    PortConnection(Programmer &programmer, WindowServices &windows, std::function<void(Command, bool)> apply,
                   std::function<void(const QString &)> stateShown);

    // Marks port COMn and opens it. `ended` runs once the open has ended,
    // with true when the box is ready; a later open replaces an earlier
    // one that has not ended, whose `ended` then never runs.
    void open(int n, std::function<void(bool ready)> ended = {});
    bool connecting() const { return m_connecting; }
    // Whether the last open failed: the commands are off until one succeeds.
    bool failed() const { return m_failed; }
    // What the window says of the port, again (in another language).
    void showState();

    // A command's state as the logic asks for it: applied at once, or kept
    // for the end of the open under way.
    void setCommand(Command command, bool on);

private:
    void finish(bool ready, const std::function<void(bool)> &ended);

    Programmer &m_programmer;
    WindowServices &m_windows;
    std::function<void(Command, bool)> m_apply;
    std::function<void(const QString &)> m_stateShown;
    std::array<bool, std::size(kOperationCommands)> m_wanted{};
    bool m_connecting = false;
    bool m_failed = false;
    int m_port = 0; // the port opened last
};
