// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/Programmer.h"

// The link state of a Programmer, writable, for tests that put the link into
// a state only a box brings about (every flag set, a port taken as open).
struct ProgrammerTestAccess {
    static LinkState &linkState(Programmer &programmer) { return programmer.m_state; }
};
