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
    // The "T" only picks what is worth parsing: a host named "TEST-1" has one too, gives no valid
    // time and is shown as it stands.
    const QDateTime time = value.contains(u'T') ? QDateTime::fromString(value, Qt::ISODate) : QDateTime();
    return html(time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : value);
}

// Serves the tables of reasons and numbers as well, as it needs only the columns and rows(). Those
// two must agree in number and order, since nothing here matches them up.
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
    // Only the heading is escaped; `body` must be finished HTML.
    return QStringLiteral("<h2>%1</h2>\n").arg(html(lineText(heading, language))) + body;
}

// One of the shift's tables under its heading, or the note of what it
// would show when it is empty.
QString tableSection(const ShiftTable &table, bool empty, LineText emptyNote, const QString &content,
                     Language language)
{
    const QString part = empty ? QStringLiteral("<p>%1</p>").arg(html(lineText(emptyNote, language))) : content;
    // The div with the table's name as its id is written for an empty table too, around the note.
    return section(table.heading,
                   QStringLiteral("<div id=\"%1\">%2</div>\n").arg(QLatin1String(table.name), part), language);
}
} // namespace

QByteArray shiftPage(const PageFrame &frame, const ShiftView &shift)
{
    const Language language = frame.language;
    QString body = QStringLiteral("<p id=\"shift\">%1</p>\n")
                       .arg(html(lineText(LineText::ShiftHeading, language)
                                     .arg(shift.shiftName, pageTime(shift.begin), pageTime(shift.end))));
    // Tables without `counts` are passed over, as they have no bars to draw; reasons and numbers
    // get their own sections below.
    for (const ShiftTable &table : shiftTables()) {
        if (!table.counts)
            continue;
        const std::vector<CountRow> &rows = shift.*table.counts;
        // The content is built before tableSection() is called, so the condition is repeated here
        // to keep countTable() and countBars() from running on no rows.
        body += tableSection(table, rows.empty(), LineText::NoChips,
                             rows.empty() ? QString() : countTable(table, shift, language) + countBars(rows), language);
    }
    // The name must be one that shiftTables() holds: for an unknown one shiftTable() returns the
    // stations table, which would then appear under this section.
    const ShiftTable &reasons = shiftTable("reasons");
    body += tableSection(reasons, shift.reasons.empty(), LineText::NoFailures,
                         shift.reasons.empty() ? QString() : countTable(reasons, shift, language), language);
    // The yield has no ShiftTable, so it goes to section() directly and brings its own note when
    // empty.
    body += section(LineText::YieldOverShift,
                    shift.yield.empty() ? QStringLiteral("<p>%1</p>\n").arg(html(lineText(LineText::NoChips, language)))
                                        : yieldLine(shift.yield, shift.begin, shift.end),
                    language);
    const ShiftTable &numbers = shiftTable("numbers");
    body += tableSection(numbers, shift.numbers.empty(), LineText::NoNumbers,
                         shift.numbers.empty() ? QString() : countTable(numbers, shift, language), language);
    return pageBytes(frame, LineText::PageShift, body);
}
