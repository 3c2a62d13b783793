#pragma once

#include <QString>

#include <cstdio>
#include <optional>

class BoxRun;

// Writes what a box read into its file ("-": `out`), as Intel HEX or raw
// binary as asked for, else as its name says; a failure turns the box's
// result into an error.
void saveRead(BoxRun &box, const QString &path, std::optional<bool> hexFormat, std::FILE *out);
