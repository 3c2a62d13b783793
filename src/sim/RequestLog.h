// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// One line of the simulator's log of the requests it takes: the request's
// command (block-read, page-write, data, erase, register-read,
// register-write; another code in hex) and its bytes in hexadecimal, as
// "block-read 04 00 a0 00 00 00 01 00 00 00 00 a5". A line a person reads
// and a test counts.
QByteArray requestLogLine(const std::vector<std::uint8_t> &request);
