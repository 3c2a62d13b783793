// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliProcess.h"

#include "support/PostgresServer.h"

#include <QTest>

#include <memory>

// In a CliTestCase's test function: a PostgreSQL server of the test's own
// (START_SERVER), its tables made by the administrator's db-init, as a
// line's database is set up before any station runs on it.
#define START_LINE_SERVER(server)                                                                                      \
    START_SERVER(server);                                                                                              \
    const CliResult tablesMade = runCli({"db-init", (server).uri()}, config());                                        \
    QVERIFY2(tablesMade.status == 0, qPrintable(tablesMade.err))

// As START_LINE_SERVER, for a test run on files or on the line's database:
// declares `server`, a std::unique_ptr<PostgresServer> that holds a started
// server only when `onDatabase` is true.
#define START_LINE_SERVER_IF(onDatabase, server)                                                                       \
    std::unique_ptr<PostgresServer> server;                                                                            \
    if (onDatabase) {                                                                                                  \
        server = std::make_unique<PostgresServer>();                                                                   \
        START_LINE_SERVER(*server);                                                                                    \
    }

// In a _data function: the bool column "database", a row `onFiles` without
// the line's database and a row with it.
inline void addDatabaseRows(const char *onFiles)
{
    QTest::addColumn<bool>("database");
    QTest::newRow(onFiles) << false;
    QTest::newRow("the line's database") << true;
}
