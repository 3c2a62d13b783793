#pragma once

#include <QString>

// Looks at where a file is to be saved, before anything is read from a chip,
// so that a path that cannot take the file fails at once. Nothing is created,
// opened for writing or truncated: the save itself goes through a temporary
// file beside the target (or straight into a device or a pipe).

// Why `path` cannot take a saved file ("the folder /x does not exist",
// "it is a folder", "Permission denied"), or empty when it can.
QString outputProblem(const QString &path);

// True when both paths name the same existing file (the same device and
// inode: also through links and different spellings).
bool sameFile(const QString &a, const QString &b);
