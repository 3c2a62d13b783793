// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Programming only what differs: a paced 24C512 that already holds the
// image except in `changedPages` pages, programmed with --only-changed and
// --verify through zazovod-cli's runner (one read, the changed pages
// written and read back).
struct ChangedBenchResult {
    double seconds;    // from the start of the read to the end of the verify
    double naiveLimit; // the wire's limit for a plain Program and Verify of the whole chip
    int pagesWritten;  // as the report gives them
};

ChangedBenchResult changedBench(int changedPages);
