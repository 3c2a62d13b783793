// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presenter/WindowServices.h"

#include <QString>

// Before a file is read into the image: a path that names anything but a
// regular file (a named pipe, a device, a folder) is refused at once with
// its kind named, so that nothing waits for bytes that may never come.
// True when the file may be read; a missing file passes, its load says so.
bool regularFileOrRefused(const QString &path, WindowServices &windows);
