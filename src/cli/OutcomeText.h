#pragma once

#include "link/Outcome.h"

#include <QString>

// The stable key of an outcome for reports and JSON: "done", "mismatch",
// "not-blank", "box-error", "bad-frame", "no-reply", "line-lost",
// "line-echoes", "port-not-open" or "interrupted".
QString outcomeReason(OutcomeKind kind);

// What the report says of an outcome: the window's message where it shows
// one, otherwise a sentence of its own, so that no failure goes without a
// message.
QString outcomeText(const OperationOutcome &outcome);
