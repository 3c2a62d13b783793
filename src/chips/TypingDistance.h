// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Optimal string alignment distance: insertions, deletions, substitutions
// and swaps of neighbours each count one.
int typingDistance(const QString &a, const QString &b);

// The `names` nearest to `typed` in any letter case, within two typing
// slips of it (one for a name of four letters or fewer); the nearest
// distance found wins, and nothing when no name is that near.
QStringList nearestNames(const QString &typed, const QStringList &names);
