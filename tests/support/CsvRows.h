// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <optional>

// The rows of a CSV text as Python's csv module reads them (strictly: a
// stray quote is an error); nothing when it cannot read them.
inline std::optional<QList<QStringList>> csvRows(const QByteArray &csv)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {"-c", "import csv, io, json, sys\n"
                        "text = sys.stdin.buffer.read().decode('utf-8')\n"
                        "print(json.dumps(list(csv.reader(io.StringIO(text, newline=''), strict=True))))\n"});
    if (!python.waitForStarted())
        return std::nullopt;
    python.write(csv);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return std::nullopt;
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}
