// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Optimal string alignment distance: insertions, deletions, substitutions
// and swaps of neighbours each count one.
int typingDistance(const QString &a, const QString &b);
