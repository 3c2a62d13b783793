// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/Pages.h"

#include "line/ShiftTables.h"

namespace {
// Builds the page of downloads: the shift's lines first, then an entry for each table in
// shiftTables(), so that a table added there gets its links without a change here. Each entry
// links to a CSV and a JSON file, and the name in the link is the one exportFile later looks up.
QString exportLinks(const QString &name, const QString &title)
{
    return QStringLiteral("<li>%1: <a href=\"/export/%2.csv\">CSV</a> · <a href=\"/export/%2.json\">JSON</a></li>\n")
        .arg(html(title), html(name));
}
} // namespace

QByteArray exportPage(const PageFrame &frame)
{
    const Language language = frame.language;
    QString body = QStringLiteral("<ul>\n") + exportLinks(QStringLiteral("lines"), lineText(LineText::ExportLines, language))
                   + QStringLiteral("</ul>\n<h2>%1</h2>\n<ul>\n").arg(html(lineText(LineText::ExportTables, language)));
    for (const ShiftTable &table : shiftTables())
        body += exportLinks(QLatin1String(table.name), lineText(table.heading, language));
    return pageBytes(frame, LineText::PageExport, body + QStringLiteral("</ul>\n"));
}
