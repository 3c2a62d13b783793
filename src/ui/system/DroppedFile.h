// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

// The one local file in a drag, or nothing: a drop of several files, or of
// anything but a file, is no file to open.
QString droppedFile(const QMimeData *data);
