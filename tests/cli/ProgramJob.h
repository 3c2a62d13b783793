// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonObject>
#include <QString>

// The start of a job that programs a 24C02 with `file`, named as the job
// names it, whose contents are `image` (the job carries their SHA-256).
inline QJsonObject programJob(const QString &file, const QByteArray &image)
{
    return QJsonObject{
        {"command", "program"},
        {"chip", "24C02"},
        {"file", file},
        {"file_sha256", QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex())},
    };
}
