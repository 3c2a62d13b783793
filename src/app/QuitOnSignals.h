// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QCoreApplication;

// Ends the event loop of `app` cleanly on SIGTERM, SIGINT and SIGHUP, so
// that the program's windows and its serial port are closed as at a normal
// exit (the port's lock file is removed) when a launcher or the session
// ends it. The handler only writes to a pipe; the event loop reads it.
void quitOnStopSignals(QCoreApplication &app);
// What runs on such a signal before the event loop ends (the main window
// closed as a close does); set once the window exists.
void beforeQuittingOnSignal(std::function<void()> first);
