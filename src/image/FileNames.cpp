// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/FileNames.h"

#include <QStringList>

#include <algorithm>

QString fileExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QStringView after = QStringView(path).mid(dot + 1);
    // In "C:\a.b\file" the text after the last dot is "b\file"; its backslash shows that the dot
    // belongs to a folder.
    const bool inFolder = std::any_of(after.begin(), after.end(), [](QChar c) {
        return c == u'\\' || c == u':' || c == u'/';
    });
    // The dot is kept: "a.tar.gz" gives ".gz", and "name." gives ".".
    return inFolder ? QString() : path.mid(dot);
}

std::optional<QString> otherFormatName(const QString &path)
{
    static const QStringList sRecord{QStringLiteral(".srec"), QStringLiteral(".s19"), QStringLiteral(".s28"),
                                     QStringLiteral(".s37"), QStringLiteral(".mot")};
    // The list is in lower case with dots, so the extension is lowered before the lookup.
    if (sRecord.contains(fileExtension(path).toLower()))
        return QStringLiteral("Motorola S-record");
    return std::nullopt;
}
