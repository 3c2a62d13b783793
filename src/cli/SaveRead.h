#pragma once

#include "image/ImageFiles.h"

#include <QString>

#include <cstdio>
#include <optional>

class BoxRun;

// Writes what a box read into its file ("-": `out`), as Intel HEX or raw
// binary as asked for, else as its name says; a failure turns the box's
// result into an error. `wait`: how a named pipe waits for its reader.
void saveRead(BoxRun &box, const QString &path, std::optional<bool> hexFormat, std::FILE *out,
              const PipeReaderWait &wait = {});

// How the command line waits for a program to read the named pipe `path`:
// it says so on `err` (unless `quiet`), and a signal ends the wait.
PipeReaderWait pipeReaderWait(const QString &path, std::FILE *err, bool quiet);
