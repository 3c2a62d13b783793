// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the buffer's unsaved changes are kept when the program is ended by
// a signal (a logout, a launcher ended), so that the next start can offer
// them: a file beside the settings file (in the application's data folder
// where the settings live in the registry). It holds the bytes of the chip
// in use, as a binary file.
QString recoveryFilePath();

// Writes the bytes whole or not at all; false when that failed.
bool keepForRecovery(const QByteArray &bytes);
// The kept bytes, nothing when there are none; `error` says why a file
// that is there could not be read.
std::optional<QByteArray> readRecovery(QString *error);
void forgetRecovery();
