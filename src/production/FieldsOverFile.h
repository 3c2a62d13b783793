// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/SerialAllocator.h"
#include "production/SerialField.h"
#include "image/ImageLoader.h"

#include <optional>
#include <vector>

// The fields against the file they are written over, before any port
// opens: a field that lands on bytes the file defines (a HEX file's
// records; a binary file's bytes that are not 0xFF) is refused unless
// `overwrite` says it is meant, and in a patch (a HEX file that defines
// only part of the chip) a checksum may cover only bytes the file or a
// field gives, as the chip's own bytes are not known before it is read.
// `name` is the file's name for the problem; a refusal's reason is
// "serial-over-data".
std::optional<SerialRefusal> fieldsOverFile(const std::vector<ChipField> &fields, const LoadedImage &image,
                                            const std::vector<bool> &patch, bool overwrite, const QString &name);
