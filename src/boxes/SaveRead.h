// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/ImageFiles.h"

#include <QString>

#include <cstdio>
#include <optional>

class BoxRun;

// Writes what a box read into its file ("-": `out`), as Intel HEX or raw
// binary as asked for, else as its name says; a failure turns the box's
// result into an error, and what is returned says why (empty: written; the
// front end says it in the box's messages). `wait`: how a named pipe waits
// for its reader.
QString saveRead(BoxRun &box, const QString &path, std::optional<bool> hexFormat, std::FILE *out,
                 const PipeReaderWait &wait = {});
