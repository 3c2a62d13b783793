// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Why the port did not become ready for operations.
enum class PortFailure {
    Busy,         // the port did not open
    NoProgrammer, // the line was lost while the box settled
};
