// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/Pages.h"

#include "line/Charts.h"
#include "line/ShiftTables.h"

#include <QDateTime>

namespace {
// A table's value as the page shows it: a time (an hour's start, when
// numbers run out) in local time to the minute, nothing as a dash.
QString shownValue(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("–");
    const QDateTime time = value.contains(u'T') ? QDateTime::fromString(value, Qt::ISODate) : QDateTime();
    return html(time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : value);
}

QString countTable(const ShiftTable &table, const ShiftView &shift, Language language)
{
    QStringList header;
    for (LineText column : table.columns)
        header << lineText(column, language);
    QList<QStringList> rows;
    for (const QStringList &row : table.rows(shift)) {
        QStringList cells;
        for (const QString &cell : row)
            cells << shownValue(cell);
        rows << cells;
    }
    return htmlTable(header, rows);
}

QString section(LineText heading, const QString &body, Language language)
{
    return QStringLiteral("<h2>%1</h2>\n").arg(html(lineText(heading, language))) + body;
}
} // namespace

QByteArray shiftPage(const PageFrame &frame, const ShiftView &shift)
{
    const Language language = frame.language;
    QString body = QStringLiteral("<p id=\"shift\">%1</p>\n")
                       .arg(html(lineText(LineText::ShiftHeading, language)
                                     .arg(shift.shiftName, pageTime(shift.begin), pageTime(shift.end))));
    for (const ShiftTable &table : shiftTables()) {
        if (!table.counts)
            continue;
        const std::vector<CountRow> &rows = shift.*table.counts;
        QString part = QStringLiteral("<div id=\"%1\">").arg(QLatin1String(table.name));
        part += rows.empty() ? QStringLiteral("<p>%1</p>").arg(html(lineText(LineText::NoChips, language)))
                             : countTable(table, shift, language) + countBars(rows);
        body += section(table.heading, part + QStringLiteral("</div>\n"), language);
    }
    const ShiftTable &reasons = shiftTable("reasons");
    body += section(reasons.heading,
                    QStringLiteral("<div id=\"reasons\">%1</div>\n")
                        .arg(shift.reasons.empty()
                                 ? QStringLiteral("<p>%1</p>").arg(html(lineText(LineText::NoFailures, language)))
                                 : countTable(reasons, shift, language)),
                    language);
    body += section(LineText::YieldOverShift,
                    shift.yield.empty() ? QStringLiteral("<p>%1</p>\n").arg(html(lineText(LineText::NoChips, language)))
                                        : yieldLine(shift.yield, shift.begin, shift.end),
                    language);
    const ShiftTable &numbers = shiftTable("numbers");
    body += section(numbers.heading,
                    QStringLiteral("<div id=\"numbers\">%1</div>\n")
                        .arg(shift.numbers.empty()
                                 ? QStringLiteral("<p>%1</p>").arg(html(lineText(LineText::NoNumbers, language)))
                                 : countTable(numbers, shift, language)),
                    language);
    return pageBytes(frame, LineText::PageShift, body);
}
