// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;

// The main window's size: its client area below the menu bar 630 x 405 at
// first and at least (or what a screen too small for it allows), the size
// and state the user left it in when it opens again, and kept when it closes.
class MainWindowSize {
public:
    explicit MainWindowSize(QMainWindow &window) : m_window(window) {}

    // The smallest size for the menu bar as it is now; the default size too
    // unless the user's own size was restored or the window is maximised.
    void fit();
    // The size and state the user left the window in, on this screen.
    void restore();
    // Keeps the size (the normal one of a maximised window) and the state.
    void store() const;

private:
    QMainWindow &m_window;
    bool m_restored = false; // the user's own size, not the default
};
