// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Runs `then` once from the event loop as soon as the window is on screen
// (exposed, and so drawn): call it when the window is first shown.
void runOnceOnScreen(QWidget *window, std::function<void()> then);
