// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A patch on the wire: a HEX file that gives four bytes of a paced 24C512
// holding other data, done as zazovod-cli does it through the engines: the
// blocks of the one page the file touches read, that page completed with
// the chip's own bytes and written, and its blocks read back.
struct PatchBenchResult {
    double best;      // seconds of the fastest run, from the first block request to the end of the read-back
    double worst;     // seconds of the slowest run
    double wireLimit; // the wire's time for those blocks and that page
    int exchanges;    // requests of one run
    int runs;
};

PatchBenchResult patchBench(int runs);
