// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a path names, as far as opening it as an image file goes. Only a
// regular file can be read to its end without waiting: a named pipe blocks
// an open until a writer comes, a device may never end.
enum class FileKind { Regular, Missing, Folder, NamedPipe, CharacterDevice, BlockDevice, Socket, Other };

// Looks at the path without opening it (a link is followed to what it
// names).
FileKind fileKindOf(const QString &path);
