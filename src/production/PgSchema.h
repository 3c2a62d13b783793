// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QString>

class PgConnection;

// The line's tables in its database: the counters of the fields
// (zazovod_counters), every range of numbers issued (zazovod_issued) and the
// run log's lines (zazovod_log), created when missing, by the first run or
// by `zazovod-cli db-init URI`; two PCs that start at once take turns.

// Connects to the line's database at `uri` and makes sure its tables are
// there; false with the reason (the URI cannot be used, the server refuses,
// the tables cannot be made).
bool openLineDatabase(PgConnection &connection, const QString &uri, ProductionProblem *reason);
