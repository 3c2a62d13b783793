// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/Charts.h"

#include "line/HtmlPage.h"

#include <algorithm>

namespace {
// Draws two SVG pictures as strings: stacked bars of counts, and a yield curve over time. Each
// function fixes its drawing area in pixels, scales the data into it and appends elements from
// back to front. No state is kept between calls, and texts that come from the data pass through
// html() before they enter the markup.
constexpr int kBarHeight = 18;
constexpr int kLabelWidth = 180;
constexpr int kBarWidth = 420;

// Pairs a count with its colour through a pointer to member, so that one loop can draw the three
// parts of a bar.
struct BarPart {
    qint64 CountRow::*count;
    const char *colour;
};
// The order here is the order from left to right, and the numbers printed after the bar follow it
// too.
constexpr BarPart kParts[] = {
    {&CountRow::pass, "#3a3"},
    {&CountRow::fail, "#d33"},
    {&CountRow::notRun, "#aaa"},
};

qint64 rowTotal(const CountRow &row)
{
    return row.pass + row.fail + row.notRun;
}
} // namespace

QString countBars(const std::vector<CountRow> &rows)
{
    // Starts at 1 so that rows whose counts are all zero do not divide by zero below.
    qint64 longest = 1;
    for (const CountRow &row : rows)
        longest = std::max(longest, rowTotal(row));
    // Each row takes 24 pixels, the bar and a gap of 6, with 6 more at the top: three rows give
    // 78.
    const int height = static_cast<int>(rows.size()) * (kBarHeight + 6) + 6;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" role=\"img\">")
                      .arg(kLabelWidth + kBarWidth + 120)
                      .arg(height);
    int y = 6;
    for (const CountRow &row : rows) {
        svg += QStringLiteral("<text x=\"0\" y=\"%1\">%2</text>").arg(y + 13).arg(html(row.key));
        double x = kLabelWidth;
        for (const BarPart &part : kParts) {
            // With a longest row of 200, a pass count of 150 is 420 * 150 / 200 = 315 pixels wide.
            // A count of zero draws no rectangle.
            const double width = double(kBarWidth) * double(row.*part.count) / double(longest);
            if (width > 0)
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                           .arg(x, 0, 'f', 1)
                           .arg(y)
                           .arg(width, 0, 'f', 1)
                           .arg(kBarHeight)
                           .arg(QLatin1String(part.colour));
            // Each part begins where the last one ended; after the loop x is the end of the bar,
            // where the numbers go.
            x += width;
        }
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3 / %4 / %5</text>")
                   .arg(x + 6, 0, 'f', 1)
                   .arg(y + 13)
                   .arg(row.pass)
                   .arg(row.fail)
                   .arg(row.notRun);
        y += kBarHeight + 6;
    }
    return svg + QStringLiteral("</svg>\n");
}

QString yieldLine(const std::vector<YieldPoint> &points, const QDateTime &begin, const QDateTime &end)
{
    constexpr int kWidth = 600;
    constexpr int kHeight = 200;
    constexpr int kLeft = 40;
    // At least one second, so that an end equal to or before the beginning cannot give a zero or
    // negative divisor. As a double it also keeps the division below from being cut to whole
    // numbers.
    const double span = std::max<qint64>(1, begin.secsTo(end));
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" role=\"img\">")
                      .arg(kLeft + kWidth + 10)
                      .arg(kHeight + 30);
    for (int percent = 0; percent <= 100; percent += 25) {
        // SVG counts y downwards, so 100 % lies at y = 10, 75 % at 60 and 0 % at 210.
        const double y = 10 + kHeight * (100 - percent) / 100.0;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#ddd\"/>"
                              "<text x=\"0\" y=\"%4\">%5 %</text>")
                   .arg(kLeft)
                   .arg(y, 0, 'f', 1)
                   .arg(kLeft + kWidth)
                   .arg(y + 4, 0, 'f', 1)
                   .arg(percent);
    }
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text><text x=\"%4\" y=\"%2\" text-anchor=\"end\">%5</text>")
               .arg(kLeft)
               .arg(kHeight + 26)
               .arg(html(begin.toLocalTime().toString(QStringLiteral("HH:mm"))))
               .arg(kLeft + kWidth)
               .arg(html(end.toLocalTime().toString(QStringLiteral("HH:mm"))));
    QStringList line;
    QString dots;
    for (const YieldPoint &point : points) {
        // Nothing counted yet means no yield, and 0 / 0 has no place on the chart; the line joins
        // the points on either side.
        if (point.total == 0)
            continue;
        // Times outside the shift are held at its edges. Two hours into an eight-hour shift is
        // 0.25, so x = 40 + 150 = 190; 45 passes of 50 put y at 10 + 200 * 0.1 = 30.
        const double x = kLeft + kWidth * std::clamp(begin.secsTo(point.at) / span, 0.0, 1.0);
        const double y = 10 + kHeight * (1.0 - double(point.pass) / double(point.total));
        line << QStringLiteral("%1,%2").arg(x, 0, 'f', 1).arg(y, 0, 'f', 1);
        // A dot for each point, so that a shift's first quarter hour shows.
        dots += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3\" fill=\"#36c\"/>").arg(x, 0, 'f', 1).arg(y, 0, 'f', 1);
    }
    // A line needs two points; a single one shows only as its dot.
    if (line.size() > 1)
        svg += QStringLiteral("<polyline fill=\"none\" stroke=\"#36c\" stroke-width=\"2\" points=\"%1\"/>")
                   .arg(line.join(u' '));
    // Added after the line so that the dots are painted on top of it.
    svg += dots;
    return svg + QStringLiteral("</svg>\n");
}
