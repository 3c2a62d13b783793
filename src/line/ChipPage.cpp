// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/Pages.h"

#include "line/PageLanguage.h"

#include "production/LinesCsv.h"

#include <QJsonArray>

namespace {
// The fields of a line as "name = text", one a line.
QString fieldsCell(const QJsonObject &line)
{
    // Name and text are escaped one by one before the join, so that the line breaks between the
    // fields stay markup. A line without fields gives an empty cell.
    QStringList fields;
    for (const QJsonValue &entry : line.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = entry.toObject();
        fields << html(field.value(QStringLiteral("name")).toString()) + QStringLiteral(" = ")
                      + html(field.value(QStringLiteral("text")).toString());
    }
    return fields.join(QStringLiteral("<br>"));
}

QString jobCell(const QJsonObject &line)
{
    // The job is either an object, shown by its path, or a plain string; a value of another kind
    // gives an empty cell.
    const QJsonValue job = line.value(QStringLiteral("job"));
    return html(job.isObject() ? job.toObject().value(QStringLiteral("path")).toString() : job.toString());
}

QString resultCell(const QJsonObject &line)
{
    // The reason follows the result after a colon when there is one, otherwise the result stands
    // alone.
    const QString reason = lineMember(line, "reason");
    return html(reason.isEmpty() ? lineMember(line, "result") : lineMember(line, "result") + QStringLiteral(": ") + reason);
}

QString chipForm(const PageFrame &frame, const QString &value)
{
    const Language language = frame.language;
    // Submitting a GET form replaces the query of its action, so the language travels as a hidden
    // field; without it a search would drop the reader's choice. The texts go into one arg() call,
    // so that a "%3" typed into the search box is not taken for a placeholder.
    return QStringLiteral("<form method=\"get\" action=\"/chip\"><input type=\"hidden\" name=\"lang\" value=\"%1\">"
                          "<input type=\"search\" name=\"q\" size=\"40\" value=\"%2\" placeholder=\"%3\"> "
                          "<button type=\"submit\">%4</button></form>\n")
        .arg(languageCode(language), html(value), html(lineText(LineText::ChipPrompt, language)),
             html(lineText(LineText::ChipSearch, language)));
}
} // namespace

QByteArray chipPage(const PageFrame &frame, const QString &value, const std::vector<QJsonObject> &lines)
{
    const Language language = frame.language;
    QString body = chipForm(frame, value);
    // Before a search there is only the form, and no message that nothing was found.
    if (value.isEmpty())
        return pageBytes(frame, LineText::PageChip, body);
    if (lines.empty())
        return pageBytes(frame, LineText::PageChip,
                         body + QStringLiteral("<p id=\"found\">%1</p>\n")
                                    .arg(html(lineText(LineText::ChipNotFound, language).arg(value))));
    body += QStringLiteral("<p id=\"found\">%1</p>\n")
                .arg(html(lineText(LineText::ChipFound, language).arg(value).arg(lines.size())));
    QList<QStringList> rows;
    for (const QJsonObject &line : lines) {
        const bool verified = line.value(QStringLiteral("verified")).toBool();
        // The cells stand in the order of the column list below, and the two must change together.
        // Each cell is finished HTML here, because htmlTable adds it unescaped; a time that cannot
        // be parsed becomes an empty cell.
        rows << QStringList{html(pageTime(QDateTime::fromString(lineMember(line, "time"), Qt::ISODateWithMs))),
                            html(lineMember(line, "host")),
                            html(lineMember(line, "port")),
                            html(lineMember(line, "operator")),
                            jobCell(line),
                            resultCell(line),
                            html(lineText(verified ? LineText::Yes : LineText::No, language)),
                            fieldsCell(line)};
    }
    QStringList header;
    // Plain texts, unlike the cells: htmlTable escapes the header itself.
    for (LineText column : {LineText::ColumnTime, LineText::ColumnStation, LineText::ColumnBox, LineText::ColumnOperator,
                            LineText::ColumnJob, LineText::ColumnResult, LineText::ColumnVerified, LineText::ColumnFields})
        header << lineText(column, language);
    return pageBytes(frame, LineText::PageChip, body + htmlTable(header, rows));
}
