#pragma once

#include <QString>

class PgConnection;

// The line's tables in its database: the counters of the fields
// (zazovod_counters), every range of numbers issued (zazovod_issued) and the
// run log's lines (zazovod_log). Created when missing, by the first run or
// by `zazovod-cli db-init URI`; two PCs that start at once take turns.
bool createLineTables(PgConnection &connection, QString *error);

// The statements, as the README shows them.
const char *lineTablesSql();
