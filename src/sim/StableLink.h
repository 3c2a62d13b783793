// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A symbolic link at a path the user chose, pointing at the pseudo-terminal,
// whose own name changes from run to run.

// Places the link, replacing an earlier link there (also a dangling one).
// Anything else at that path is left alone and refused with a reason.
bool placeStableLink(const QString &target, const QString &linkPath, QString *error);

// Removes the link if it still points at `target`.
void removeStableLink(const QString &target, const QString &linkPath);
