// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Outcome.h"

#include <QString>

// The stable key of an outcome for reports and JSON: "done", "mismatch",
// "not-blank", "box-error", "bad-frame", "no-reply", "line-lost",
// "line-echoes", "port-not-open" or "interrupted". Every key a box's
// `reason` can hold stands in the command line's table of keys
// (cli/JsonKeys.inc), which the JSON schema's lists are written from.
QString outcomeReason(OutcomeKind kind);
