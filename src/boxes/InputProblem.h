#pragma once

#include <QString>

// Why the input file at `path` cannot be opened for reading, in plain words
// with the system's reason in brackets: "there is no such file (No such
// file or directory)", "this user may not read it (Permission denied)", "it
// is a folder, not a file (Is a directory)". Empty when it opens.
QString inputOpenProblem(const QString &path);

// Why reading an opened input failed, with the system's reason in brackets:
// "reading it failed (Input/output error)".
QString inputReadProblem(const QString &systemReason);
