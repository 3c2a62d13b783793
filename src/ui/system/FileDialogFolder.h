// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder the open and save dialogs start in, with a trailing separator:
// the program's own folder when the user may write there (a copy unpacked
// into a folder of its own), otherwise the user's documents folder, or the
// home folder when there is none (an installed program in /usr/bin).
QString fileDialogFolder(const QString &programFolder);

// Where the dialogs start: the folder they were last used in while it is
// still a folder, otherwise fileDialogFolder(programFolder).
QString startingFolder(const QString &lastUsed, const QString &programFolder);
