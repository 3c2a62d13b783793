// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/Pages.h"

#include <QFileInfo>

namespace {
// Builds the HTML of the table of stations and of the page that reports a problem. linePage()
// makes one row per station, with the small helpers supplying the cells that need markup, and
// hands the finished body to pageBytes() with the frame. Texts and database values are escaped
// with html() where a cell is made, so the later steps only join HTML. An ended station is shown
// as ended even when it is also stopped.
QString stateCell(const StationNow &station, Language language)
{
    if (station.ended)
        return html(lineText(LineText::StateEnded, language));
    if (station.stopped)
        return QStringLiteral("<span class=\"state-stopped\">%1</span>")
            .arg(html(lineText(LineText::StateStopped, language)));
    const LineText state = station.roundRunning ? LineText::StateRunning : LineText::StateWaiting;
    return QStringLiteral("<span class=\"state-running\">%1</span>").arg(html(lineText(state, language)));
}

QString lastFailureCell(const StationNow &station, Language language)
{
    if (station.lastFailureReason.isEmpty())
        return html(lineText(LineText::None, language));
    // One arg() call fills all three places in a single pass, so a "%2" inside a reason is left as
    // it is and not replaced by the port.
    return html(lineText(LineText::FailureAt, language)
                    .arg(station.lastFailureReason, station.lastFailurePort, pageTime(station.lastFailureAt)));
}

QString lastSeenCell(const StationNow &station, const QDateTime &now, Language language)
{
    // A station's clock may run ahead of this one: seen 5 seconds in the future gives -5, shown as
    // 0.
    const qint64 ago = std::max<qint64>(0, station.seenAt.secsTo(now));
    return QStringLiteral("<span title=\"%1\">%2</span>")
        .arg(html(pageTime(station.seenAt)), html(lineText(LineText::SecondsAgo, language).arg(ago)));
}

// The job by its file's name, its whole path where the pointer rests.
QString jobCell(const StationNow &station)
{
    return QStringLiteral("<span title=\"%1\">%2</span>").arg(html(station.job), html(QFileInfo(station.job).fileName()));
}

// Tests in the same order as stateCell(), ended before stopped, so that the row's class and its
// state cell agree.
QString stationClass(const StationNow &station)
{
    return station.ended ? QStringLiteral("ended") : station.stopped ? QStringLiteral("stopped") : QStringLiteral("on");
}
} // namespace

QByteArray linePage(const PageFrame &frame, const std::vector<StationNow> &stations)
{
    const Language language = frame.language;
    // With no station there is no table at all, only the note.
    if (stations.empty())
        return pageBytes(frame, LineText::PageLine,
                         QStringLiteral("<p>%1</p>\n").arg(html(lineText(LineText::NoStations, language))));
    QString rows;
    for (const StationNow &station : stations) {
        const QString operatorName =
            station.operatorName.isEmpty() ? lineText(LineText::NoOperator, language) : station.operatorName;
        const LineText round = station.roundRunning ? LineText::RoundRunning : LineText::RoundWaiting;
        // The cells stand in the order of the column headings listed further down, ten of each; a
        // cell added or moved here needs the same change there.
        const QStringList cells{
            html(station.host),
            html(station.ports.join(QStringLiteral(", "))),
            html(operatorName),
            jobCell(station),
            QStringLiteral("%1 / %2").arg(station.boxesLoaded).arg(station.boxesAway),
            html(lineText(round, language).arg(station.round)),
            html(lineText(LineText::ChipCounts, language)
                     .arg(station.shift.pass)
                     .arg(station.shift.fail)
                     .arg(station.shift.notRun)),
            lastFailureCell(station, language),
            lastSeenCell(station, frame.now, language),
            stateCell(station, language),
        };
        rows += QStringLiteral("<tr class=\"%1\" data-host=\"%2\">").arg(stationClass(station), html(station.host));
        // The cells are HTML already; escaping them here would show their span tags as text.
        for (const QString &cell : cells)
            rows += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        rows += QStringLiteral("</tr>\n");
    }
    QString table = QStringLiteral("<table id=\"stations\"><tr>");
    for (LineText column : {LineText::ColumnHost, LineText::ColumnPorts, LineText::ColumnOperator, LineText::ColumnJob,
                            LineText::ColumnBoxes, LineText::ColumnRound, LineText::ColumnShiftChips,
                            LineText::ColumnLastFailure, LineText::ColumnLastSeen, LineText::ColumnState})
        table += QStringLiteral("<th>") + html(lineText(column, language)) + QStringLiteral("</th>");
    table += QStringLiteral("</tr>\n") + rows + QStringLiteral("</table>\n");
    return pageBytes(frame, LineText::PageLine, table);
}

QByteArray problemPage(const PageFrame &frame, LineText title, const QString &problem)
{
    // Only the problem is escaped here; it borrows the class of a stopped station's state.
    return pageBytes(frame, title, QStringLiteral("<p class=\"state-stopped\">%1</p>\n").arg(html(problem)));
}
