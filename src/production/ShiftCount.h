// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chips of a shift so far, on every box together.
struct ShiftCount {
    int pass = 0;
    int fail = 0;
};
