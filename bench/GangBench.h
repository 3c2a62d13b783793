// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Gang programming: boxes on paced simulated lines programming and
// verifying a 24C256 at once through zazovod-cli's gang runner, one event
// loop for all of them.
struct GangBenchResult {
    double oneBox;     // seconds, one box alone
    double manyBoxes;  // seconds, `boxes` boxes at once, first start to last end
    double wireLimit;  // the wire's own limit for one box
    int boxes;
};

GangBenchResult gangBench(int boxes);
