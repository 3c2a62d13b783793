// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ChipOutcome.h"

// The chips of a shift so far, on every box together.
struct ShiftCount {
    int pass = 0;
    int fail = 0;
    int notRun = 0;
    int refused = 0;

    // One chip more, counted as the report counts it.
    void add(ChipOutcome outcome)
    {
        switch (outcome) {
        case ChipOutcome::Pass: ++pass; break;
        case ChipOutcome::Fail: ++fail; break;
        case ChipOutcome::NotRun: ++notRun; break;
        case ChipOutcome::Refused: ++refused; break;
        }
    }
};
