// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Writing the files of a production run so that they survive a crash or a
// power loss: whole writes and synced folders.

// Writes all of `bytes` to `fd`, again after an interruption; false when
// the system refuses (errno says why).
bool writeWhole(int fd, const QByteArray &bytes);

// Syncs the folder that holds `path`, so that a file created or renamed in
// it is still there after a power loss.
bool syncFolderOf(const QString &path);
