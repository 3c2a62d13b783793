// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JsonOutput.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <unistd.h>

QJsonObject jsonOutput(const QString &command, int status)
{
    // Error and summary start as null and boxes as an empty array, so a reader finds these members
    // even when the command does not fill them.
    return QJsonObject{
        {QStringLiteral("schema"), kJsonSchemaVersion},
        {QStringLiteral("command"), textOrNull(command)},
        {QStringLiteral("status"), status},
        {QStringLiteral("error"), QJsonValue()},
        {QStringLiteral("summary"), QJsonValue()},
        {QStringLiteral("boxes"), QJsonArray()},
    };
}

QByteArray jsonText(const QJsonObject &output, std::FILE *to)
{
    const bool terminal = ::isatty(::fileno(to)) == 1;
    QByteArray text = QJsonDocument(output).toJson(terminal ? QJsonDocument::Indented : QJsonDocument::Compact);
    // toJson() ends its indented form with a line end but not its compact one. Adding it only
    // where it lacks gives both exactly one.
    if (!text.endsWith('\n'))
        text += '\n';
    return text;
}
