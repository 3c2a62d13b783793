// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Refusal.h"

#include <QString>

// The refusal of an option the command line does not take (`name` as the
// parser gives it, without its dashes): reason "unknown-option", with the
// options nearest to it, or, for the letters that avrdude, minipro and
// flashrom users type (-r, -w, -U, -n, -E, -P), what does the same here.
Refusal unknownOptionRefusal(const QString &name);
