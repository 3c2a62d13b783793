// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QByteArray>
#include <QString>

// Writing the files of a production run so that they survive a crash or a
// power loss (whole writes and synced folders), and so that nobody else
// can have them write somewhere else: a file the program keeps for itself
// beside a state file (a lock, a temporary file, the record of the
// numbers issued) is never followed through a symbolic link, and a folder
// others may write in is not used.

// Writes all of `bytes` to `fd`, again after an interruption; false when
// the system refuses (errno says why).
bool writeWhole(int fd, const QByteArray &bytes);

// Syncs the folder that holds `path`, so that a file created or renamed in
// it is still there after a power loss.
bool syncFolderOf(const QString &path);

// The file `path` stands for: its symbolic links followed to the end (a
// link that points nowhere yet: the file it would create), in a folder
// named without links. Empty, with the problem, when the links do not end
// or the folder is not there.
QString followedPath(const QString &path, ProductionProblem *problem);

// Why the folder of `path` may not hold the files of the numbers: others
// may write in it, or it belongs to another user (root's is ours too, as
// for ssh's keys); none when it may.
ProductionProblem folderProblem(const QString &path);

// Opens a file the program keeps for itself (`flags`: its access and
// O_APPEND), creating it when it is not there (unless `create` is false:
// then -1 with errno ENOENT and no problem): never through a symbolic
// link, and only a regular file of this user's. -1 with the problem.
int openOwnFile(const QString &path, int flags, ProductionProblem *problem, bool create = true);

// Why the temporary file `path` found there was planted (a link, not a
// regular file, another's); none when there is none or a crash left it.
ProductionProblem plantedTemporary(const QString &path);

// Creates the temporary file `path`, to be renamed over the file it
// replaces. One left by a crash (a regular file of this user's) is removed
// first; the caller holds the lock under which only it writes that name,
// so that one found there otherwise was planted: it is refused and left as
// it is. -1 with the problem.
int createTemporary(const QString &path, ProductionProblem *problem);
