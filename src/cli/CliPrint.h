// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

// Writes `text` to `to` in the locale's encoding, at once.
void printText(std::FILE *to, const QString &text);

// A line for the operator on standard error: "zazovod-cli: message".
void printNote(std::FILE *err, const QString &message);

// Whether text for `to` may be coloured: it is a terminal, NO_COLOR is not
// set (or empty) and TERM is not "dumb".
bool showsColour(std::FILE *to);
