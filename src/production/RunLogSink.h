// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QByteArray>
#include <QString>

// Where a run's log lines go: a file on this PC (RunLog) or the line's
// database (DatabaseLog).
class RunLogSink {
public:
    virtual ~RunLogSink() = default;
    // Appends one line (one JSON object, no line end) so that it is kept
    // before the next chip starts; false with the reason.
    virtual bool append(const QByteArray &line, ProductionProblem *error) = 0;
    // Whether the line that append() last refused is kept all the same (in
    // a spool, or in the database although the spool failed), so that its
    // chip may still be shown done.
    virtual bool keptAnyway() const { return false; }
};
