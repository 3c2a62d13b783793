// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/LinesCsv.h"

#include <QJsonArray>

namespace {
// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a
// line end (or begins or ends with a space a reader could trim), quotes
// doubled. A text a spreadsheet would take for a formula (it begins with
// =, +, -, @ or a tab: an operator's name typed so) gets a ' in front, as
// spreadsheets mark text, so that opening the report runs nothing.
QString csvField(const QString &field)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    const QString text = !field.isEmpty() && kFormulaStarts.contains(field.front()) ? u'\'' + field : field;
    const bool quoted = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')
                        || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString jobText(const QJsonObject &line)
{
    const QJsonValue job = line.value(QStringLiteral("job"));
    return job.isObject() ? job.toObject().value(QStringLiteral("path")).toString() : job.toString();
}
} // namespace

QString csvRow(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(u',') + QStringLiteral("\r\n");
}

QString chipLinesCsv(const std::vector<QJsonObject> &lines)
{
    QStringList fields;
    for (const QJsonObject &line : lines) {
        for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
            const QString name = entry[QStringLiteral("name")].toString();
            if (!fields.contains(name))
                fields << name;
        }
    }
    QString csv =
        csvRow(QStringList{"time", "host", "port", "operator", "job", "run", "command", "result", "reason", "code"}
               + fields + QStringList{"chip_sha256"});
    for (const QJsonObject &line : lines) {
        QStringList row{lineMember(line, "time"),
                        lineMember(line, "host"),
                        lineMember(line, "port"),
                        lineMember(line, "operator"),
                        jobText(line),
                        lineMember(line, "run"),
                        lineMember(line, "command"),
                        lineMember(line, "result"),
                        lineMember(line, "reason"),
                        lineMember(line, "code")};
        for (const QString &name : fields) {
            QString text;
            for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
                if (entry[QStringLiteral("name")].toString() == name)
                    text = entry[QStringLiteral("text")].toString();
            }
            row << text;
        }
        csv += csvRow(row << lineMember(line, "chip_sha256"));
    }
    return csv;
}
