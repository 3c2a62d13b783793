// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// The lines of a run log, each read as a JSON object; false (with the line
// in `broken`) when one is not.
inline bool readRunLog(const QString &path, QList<QJsonObject> *lines, QByteArray *broken = nullptr)
{
    QFile file(path);
    lines->clear();
    if (!file.open(QIODevice::ReadOnly))
        return true; // no log yet: no lines
    const QByteArray text = file.readAll();
    if (!text.isEmpty() && !text.endsWith('\n')) {
        if (broken)
            *broken = text.mid(text.lastIndexOf('\n') + 1);
        return false;
    }
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            if (broken)
                *broken = line;
            return false;
        }
        lines->append(document.object());
    }
    return true;
}
