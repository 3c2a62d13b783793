// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/BoxLine.h"

// The same block reads as a 64 KiB Read, done by a bare loop of blocking
// write and read on the pseudo-terminal, without the program: what the line
// and the machine cost by themselves. Seconds.
double rawClientReadSeconds(LineTiming timing, int blocks);
