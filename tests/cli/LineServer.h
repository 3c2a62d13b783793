// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliProcess.h"

#include "support/PostgresServer.h"

// In a CliTestCase's test function: a PostgreSQL server of the test's own
// (START_SERVER), its tables made by the administrator's db-init, as a
// line's database is set up before any station runs on it.
#define START_LINE_SERVER(server)                                                                                      \
    START_SERVER(server);                                                                                              \
    const CliResult tablesMade = runCli({"db-init", (server).uri()}, config());                                        \
    QVERIFY2(tablesMade.status == 0, qPrintable(tablesMade.err))
