// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCommandLine.h"

#include <cstring>

WindowCommandLine::WindowCommandLine()
    : port(QStringLiteral("port"), QStringLiteral("For this run, open <device> for port COMn."),
           QStringLiteral("COMn=device")),
      version(QStringLiteral("version"), QStringLiteral("Displays version information."))
{
    parser.addHelpOption();
    // Added by hand because addVersionOption() would claim -v too; process() therefore does not
    // answer it, and the caller must test isSet(version).
    parser.addOption(version);
    parser.addOption(port);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("An Intel HEX or binary file to load at start-up."),
                                 QStringLiteral("[file]"));
}

bool asksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // What follows -- is positional: "-- --help" gives false and names a file called --help.
        if (std::strcmp(argument, "--") == 0)
            return false;
        // Whole arguments are compared, so these spellings must keep step with the options the
        // constructor adds.
        for (const char *asking : {"-h", "--help", "--help-all", "--version"}) {
            if (std::strcmp(argument, asking) == 0)
                return true;
        }
    }
    return false;
}
