// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// The program's settings: on Windows the registry key kSettingsName
// (core/Identity.h) directly under HKEY_CURRENT_USER; elsewhere an INI file of
// that name in the user's configuration folder. Opened for each use and
// released afterwards.
std::unique_ptr<QSettings> openProgramSettings();

// The stored port name ("COMPort"), "COM1" when the key or the value is missing.
QString readStoredPortName();

// The chip the user chose last ("Chip": the name of its menu item, such as
// "A24C02"); empty when none is stored.
QString readStoredChip();

// Whether the window's Read reads the chip a second time and compares
// ("ReadTwice"); off unless stored. Stored as soon as the user changes it.
bool readStoredReadTwice();
void storeReadTwice(bool on);

// The folder the window's file dialogs were last used in ("FileFolder");
// empty when none is stored. Stored whenever a file is chosen in them.
QString readStoredFileFolder();
void storeFileFolder(const QString &folder);

// Whether the window's Program reads the chip back and compares once it has
// written it ("VerifyAfterProgram"); off unless stored. Stored as soon as
// the user changes it.
bool readStoredVerifyAfterProgram();
void storeVerifyAfterProgram(bool on);

// The window's language as its user chose it ("Language": "zh", "en", or
// "system" to follow the locale); empty when none is stored. Stored as soon
// as the user changes it.
QString readStoredLanguage();
void storeLanguage(const QString &choice);
// The main window's size when it was last closed ("WindowSize", its size
// when not maximised) and whether it was maximised ("WindowMaximised").
// Nothing when no valid size is stored.
struct StoredWindow {
    QSize size;
    bool maximised = false;
};
std::optional<StoredWindow> readStoredWindow();
void storeWindow(const StoredWindow &window);

// What closing the main window stores: the four informational values, then
// "COMPort", then the chip chosen (when there is one). False when the
// settings could not be written.
bool writeShutdownValues(const QString &portName, const QString &chipItem = {});

// The port handler that a stored port name asks for: its fourth character
// as a digit 1..8, or 0 (no handler) for 0, 9, a non-digit or a name shorter
// than four characters.
int storedPortNumber(const QString &portName);
