// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/Outcome.h"

#include <QString>

// What the report says of an outcome: the window's message where it shows
// one, otherwise a sentence of its own, so that no failure goes without a
// message.
QString outcomeText(const OperationOutcome &outcome);
