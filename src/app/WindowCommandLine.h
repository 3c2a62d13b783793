// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

// The window program's command line: --port COMn=device for this run, a
// file to load, --help and --version. Its texts are English, in one
// language with Qt's own parts of the help. The version is long only, as in
// the other two programs, where -v is verbose.
struct WindowCommandLine {
    WindowCommandLine();

    QCommandLineParser parser;
    const QCommandLineOption port;
    const QCommandLineOption version;
};

// Whether the arguments ask only for the help or the version, which the
// program answers without a display (before any window system is opened).
bool asksForHelpOrVersion(int argc, char *argv[]);
