// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/RecoveryFile.h"

#include "core/Identity.h"
#include "core/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

// Each of the three operations works out the path anew from where the settings live at that
// moment, so bytes kept by one run are found by the next only while that place stays the same.
QString recoveryFilePath()
{
    const QString name = QString::fromUtf8(kSettingsName) + QStringLiteral(".unsaved.bin");
    const auto settings = openProgramSettings();
    if (settings->format() == QSettings::IniFormat)
        return QFileInfo(settings->fileName()).dir().filePath(name);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(name);
}

bool keepForRecovery(const QByteArray &bytes)
{
    const QString path = recoveryFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile collects the bytes aside and replaces the target only in commit(), so a failed or
    // short write leaves an earlier recovery file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<QByteArray> readRecovery(QString *error)
{
    QFile file(recoveryFilePath());
    if (!file.exists())
        return std::nullopt;
    // Only this branch sets `error`; a missing file leaves it untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

void forgetRecovery()
{
    QFile::remove(recoveryFilePath());
}
