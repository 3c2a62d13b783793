// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/SimulatedBox.h"

#include <QString>

// The chip contents kept in a file between runs of the simulator: the 64 KiB
// memory as raw bytes, in the box's memory order.

// Loads the file into `memory`. A missing file leaves the memory as it is
// (a blank chip) and is no error; a file of another size, or one that
// cannot be read, is refused with a reason and the memory is not touched.
bool loadMemoryFile(const QString &path, SimulatedBox::Memory &memory, QString *error);

// Writes the memory; the old file is replaced only once the new one is
// complete.
bool saveMemoryFile(const QString &path, const SimulatedBox::Memory &memory, QString *error);
