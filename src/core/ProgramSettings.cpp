// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramSettings.h"

#include "core/Identity.h"

namespace {
// Each key here is shared by a function that reads it and one that stores it. With a changed text,
// values already stored under the old one are no longer found and the reader falls back to its
// default.
const QString kPortValue = QStringLiteral("COMPort");
const QString kChipValue = QStringLiteral("Chip");
const QString kLanguageValue = QStringLiteral("Language");
const QString kWindowSizeValue = QStringLiteral("WindowSize");
const QString kWindowMaximisedValue = QStringLiteral("WindowMaximised");
} // namespace

// The caller owns the object. Its destructor writes pending changes, so the one-line store
// functions save without calling sync().
std::unique_ptr<QSettings> openProgramSettings()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromUtf8(kSettingsName),
                                       QSettings::NativeFormat);
#else
    // The name is passed as the organisation with no application name, so the INI file takes its
    // name from it.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QString::fromUtf8(kSettingsName));
#endif
}

QString readStoredPortName()
{
    // The default stands in only for a missing value; a stored empty text comes back empty.
    return openProgramSettings()->value(kPortValue, QStringLiteral("COM1")).toString();
}

bool readStoredReadTwice()
{
    return openProgramSettings()->value(QStringLiteral("ReadTwice"), false).toBool();
}

void storeReadTwice(bool on)
{
    openProgramSettings()->setValue(QStringLiteral("ReadTwice"), on);
}

QString readStoredFileFolder()
{
    return openProgramSettings()->value(QStringLiteral("FileFolder")).toString();
}

void storeFileFolder(const QString &folder)
{
    openProgramSettings()->setValue(QStringLiteral("FileFolder"), folder);
}

bool readStoredVerifyAfterProgram()
{
    return openProgramSettings()->value(QStringLiteral("VerifyAfterProgram"), false).toBool();
}

void storeVerifyAfterProgram(bool on)
{
    openProgramSettings()->setValue(QStringLiteral("VerifyAfterProgram"), on);
}

QString readStoredLanguage()
{
    return openProgramSettings()->value(kLanguageValue).toString();
}

void storeLanguage(const QString &choice)
{
    openProgramSettings()->setValue(kLanguageValue, choice);
}

std::optional<StoredWindow> readStoredWindow()
{
    const auto settings = openProgramSettings();
    const QSize size = settings->value(kWindowSizeValue).toSize();
    // A missing value converts to -1 x -1, which is not valid; isEmpty() also turns away a size
    // such as 0 x 600, which isValid() accepts.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return StoredWindow{size, settings->value(kWindowMaximisedValue, false).toBool()};
}

void storeWindow(const StoredWindow &window)
{
    const auto settings = openProgramSettings();
    settings->setValue(kWindowSizeValue, window.size);
    settings->setValue(kWindowMaximisedValue, window.maximised);
}

QString readStoredChip()
{
    return openProgramSettings()->value(kChipValue).toString();
}

bool writeShutdownValues(const QString &portName, const QString &chipItem)
{
    const auto settings = openProgramSettings();
    settings->setValue(QStringLiteral("版权所有："), QString::fromUtf8(kCompanyName));
    settings->setValue(QStringLiteral("E-Mail："), QString::fromUtf8(kContactAddress));
    settings->setValue(QStringLiteral("作者："), QString::fromUtf8(kMakerName));
    settings->setValue(QStringLiteral("版本："), QString::fromUtf8(kVersionText));
    settings->setValue(kPortValue, portName);
    // Without a chip item, the chip stored earlier stays.
    if (!chipItem.isEmpty())
        settings->setValue(kChipValue, chipItem);
    // Written out now, so that status() reports the outcome of this write; the destructor's own
    // write would come too late for the result.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

int storedPortNumber(const QString &portName)
{
    // Guards at(3), which needs at least four characters.
    if (portName.size() < 4)
        return 0;
    const char16_t c = portName.at(3).unicode();
    // "COM3" gives 3, while "COM9" and "/dev/ttyUSB0" (fourth character "v") give 0.
    return (c >= u'1' && c <= u'8') ? c - u'0' : 0;
}
