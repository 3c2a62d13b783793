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
// port, and in a few words its number or why it failed; SKIP, in yellow,
// for a chip refused because it already holds a number and for a box the
// numbers did not reach), then the round, which counts every box of the
// station (those away too: "round 4: 3 pass, 0 fail, 1 away: COM2 port
// lost"), and the shift. Round 0 stands for the boxes whose ports did not
// open before the first chip: their lines alone.
struct StationRound {
    std::vector<BoxReport> chips; // the round's chips, in the order of the boxes
    int round = 0;
    QStringList notRun;           // the ports the numbers did not reach
    std::vector<BoxReport> away;  // the boxes away, each with why it left
};
QString stationRoundView(const StationRound &round, ShiftCount shift, bool colour);

// The boxes away, in a few words each: "COM2 port lost, COM4 port did not open".
QString awayList(const std::vector<BoxReport> &away);

// Why a box failed, in a few words: "no reply", "box error 13",
// "verify: 3 bytes differ".
QString failureInBrief(const BoxReport &report);
