// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Identity.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

// What --version prints in each program: its name and version (as Qt's
// parser would) and, in a line of its own, the licence; then the program
// ends with status 0.
[[noreturn]] inline void showVersionAndLicence()
{
    std::printf("%s %s\n%s\n", qPrintable(QCoreApplication::applicationName()),
                qPrintable(QCoreApplication::applicationVersion()), kLicenceLine);
    std::fflush(stdout);
    std::exit(EXIT_SUCCESS);
}
