// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The part of a file name from its last dot on (".hex"), when no separator
// or drive colon follows that dot (the dot then belongs to a folder); else
// empty.
QString fileExtension(const QString &path);

// The name of the file format that a name asks for when it is one of the
// image formats this program neither reads nor writes (Motorola S-record);
// nothing for every other name.
std::optional<QString> otherFormatName(const QString &path);
