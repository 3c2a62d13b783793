// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Ends the event loop of `app` cleanly on SIGTERM, SIGINT and SIGHUP, so
// that the program's windows and its serial port are closed as at a normal
// exit (the port's lock file is removed) when a launcher or the session
// ends it. The handler only writes to a pipe; the event loop reads it.
void quitOnStopSignals(QCoreApplication &app);
