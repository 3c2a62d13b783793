// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why the input file cannot be opened for reading, by the system's error
// number; the front end words it ("there is no such file (No such file or
// directory)").
struct InputProblem {
    enum Kind {
        None,          // it opens
        Missing,       // there is no such file
        PathNotFolder, // a part of its path is not a folder
        NoPermission,  // this user may not read it
        LinkCircle,    // a link that leads round in a circle
        NameTooLong,
        NoDevice,      // the device behind it is not there
        CannotOpen,    // any other error
        IsFolder,      // a folder, not a file
    };
    Kind kind = None;
    int error = 0; // the errno the system gave

    explicit operator bool() const { return kind != None; }
};

// Why the input file at `path` cannot be opened for reading; None when it
// opens.
InputProblem findInputProblem(const QString &path);
