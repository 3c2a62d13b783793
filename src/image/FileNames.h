#pragma once

#include <QString>

// The part of a file name from its last dot on (".hex"), when no separator
// or drive colon follows that dot (the dot then belongs to a folder); else
// empty.
QString fileExtension(const QString &path);
