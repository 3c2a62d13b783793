// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ShiftCount.h"
#include "programmer/BoxReport.h"

#include <QString>

#include <vector>

// What the operator of a station reads after each round, fitted to 80
// columns so that a gang of four stays six lines a chip:
//
//   PASS COM1  serial 00001000  0.25 s
//   FAIL COM2  no reply
//   round 17: 1 pass, 1 fail (COM2: no reply)
//   shift: 67 pass, 2 fail, yield 97.1 %
//
// A line per box (PASS or FAIL first, in green or red with `colour`, the
// port, and in a few words its number or why it failed), then the round and
// the shift. `round` 0 stands for the boxes whose ports did not open before
// the first chip: their lines alone.
QString stationRoundView(const std::vector<BoxReport> &reports, int round, ShiftCount shift, bool colour);

// Why a box failed, in a few words: "no reply", "box error 13",
// "verify: 3 bytes differ".
QString failureInBrief(const BoxReport &report);
