// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Looks at where a file is to be saved, before anything is read from a chip,
// so that a path that cannot take the file fails at once. Nothing is created,
// opened for writing or truncated: the save itself goes through a temporary
// file beside the target (or straight into a device or a pipe).

// Why a path cannot take a saved file; the front end words it.
struct OutputProblem {
    enum Kind {
        None,              // it can
        NoName,            // the path is empty
        FolderMissing,     // `folder` does not exist
        FolderUnreachable, // `folder` cannot be looked at, for `error`
        NotFolder,         // `folder` is no folder
        FolderReadOnly,    // no file can be made in `folder`, for `error`
        IsFolder,          // the path is a folder
        OddKind,           // neither a regular file, a character device nor a pipe
        Refused,           // the system refuses it, for `error`
    };
    Kind kind = None;
    QString folder;
    int error = 0; // the errno the system gave

    explicit operator bool() const { return kind != None; }
};

// Why `path` cannot take a saved file, or None when it can.
OutputProblem findOutputProblem(const QString &path);

// True when both paths name the same existing file (the same device and
// inode: also through links and different spellings).
bool sameFile(const QString &a, const QString &b);
