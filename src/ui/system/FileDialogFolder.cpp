// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Chooses the folder the file dialogs start in, trying candidates in turn and falling back to the
// home folder. Each result passes through withSeparator(), so "/tmp" becomes "/tmp/" while "/"
// stays as it is.
QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

QString startingFolder(const QString &lastUsed, const QString &programFolder)
{
    // A remembered folder that has since been removed fails isDir() and gives way to the default.
    if (!lastUsed.isEmpty() && QFileInfo(lastUsed).isDir())
        return withSeparator(lastUsed);
    return fileDialogFolder(programFolder);
}

QString fileDialogFolder(const QString &programFolder)
{
    const QFileInfo program(programFolder);
    if (program.isDir() && program.isWritable())
        return withSeparator(programFolder);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return withSeparator(documents);
    return withSeparator(QDir::homePath());
}
