// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipCatalogue.h"
#include "ui/presenter/WindowServices.h"

class Programmer;

// The window's commands that need no dialog: each changes the logic, then
// shows the change.

// A chip item: the chip becomes current, the grid is redrawn for its size,
// the size is shown, Erase and the register command are offered or
// withdrawn, and the toolbar label names the chip.
void chooseChip(Programmer &programmer, WindowServices &windows, const ChipRow &row);

// Clear buffer: all of the working image to 0xFF, redrawn. The shadow and
// the buffer size stay as they are; the image is no longer the file's, so
// the file name goes from the status bar.
void clearImage(Programmer &programmer, WindowServices &windows);

// The status bar names no file: the image is no longer the one loaded.
void forgetFileName(WindowServices &windows);
