// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/HtmlPage.h"

#include "line/PageLanguage.h"

namespace {
// Builds the frame around the dashboard's pages, and the escaped texts, links, tables and times
// that go into it. A page puts its body together with the helpers and hands it to pageBytes, which
// adds the head, navigation and language switch and encodes the whole as UTF-8. Values are escaped
// where they enter the markup: table cells and the body are inserted unchanged, so their callers
// must have escaped them. The style sheet goes inline into each page, and its class names must
// match those the pages write.
const char kStyle[] = "body{font-family:sans-serif;margin:1em 2em;color:#222}"
                      "nav a{margin-right:1.2em}nav .lang{float:right}"
                      "table{border-collapse:collapse;margin:.5em 0 1.5em}"
                      "th,td{border:1px solid #bbb;padding:.25em .6em;text-align:left;vertical-align:top}"
                      "th{background:#eee}td.n{text-align:right}"
                      "#stations td:nth-child(n+4):not(:nth-child(8)){white-space:nowrap}"
                      "tr.stopped td{background:#fdd}tr.ended td{color:#777}"
                      ".state-stopped{color:#b00;font-weight:bold}.state-running{color:#070}"
                      ".stamp{color:#666;font-size:small}"
                      "svg text{font-family:sans-serif;font-size:12px}";

struct NavEntry {
    const char *path;
    LineText text;
};
// The links appear in this order. Each path needs its entry in kRoutes, or the link leads to the
// page for an unknown address.
constexpr NavEntry kNavigation[] = {
    {"/", LineText::PageLine},
    {"/shift", LineText::PageShift},
    {"/chip", LineText::PageChip},
    {"/export", LineText::PageExport},
};
} // namespace

QString html(const QString &text)
{
    // toHtmlEscaped leaves the single quote alone, so it is replaced afterwards; done before, the
    // & of its entity would be escaped again.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(u'\'', QStringLiteral("&#39;"));
    return escaped;
}

QString pageLink(const PageFrame &frame, const QString &path, QUrlQuery query)
{
    // Any language already in the query goes first, so that the link carries exactly one. The
    // query is a copy, and the caller's stays as it was.
    query.removeAllQueryItems(QStringLiteral("lang"));
    query.addQueryItem(QStringLiteral("lang"), languageCode(frame.language));
    // Percent-encoding serves the URL and html() the attribute around it: the & between two query
    // items has to be written as an entity.
    return html(path + u'?' + query.toString(QUrl::FullyEncoded));
}

QString htmlTable(const QStringList &header, const QList<QStringList> &rows, const QString &rowClass)
{
    QString table = QStringLiteral("<table><tr>");
    for (const QString &cell : header)
        table += QStringLiteral("<th>") + html(cell) + QStringLiteral("</th>");
    table += QStringLiteral("</tr>\n");
    for (const QStringList &row : rows) {
        table += rowClass.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"%1\">").arg(rowClass);
        // Cells may hold markup such as line breaks, which a second escaping would show as text.
        for (const QString &cell : row)
            table += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        table += QStringLiteral("</tr>\n");
    }
    return table + QStringLiteral("</table>\n");
}

QString pageTime(const QDateTime &time)
{
    // An invalid time gives an empty text rather than a made-up date.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QByteArray pageBytes(const PageFrame &frame, LineText title, const QString &body)
{
    const Language language = frame.language;
    QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">")
                       .arg(language == Language::Chinese ? QStringLiteral("zh-CN") : QStringLiteral("en"));
    // The reload is asked for in the head, so it needs no script; with 0 seconds the tag is left
    // out and the page stays still.
    if (frame.refreshSeconds > 0)
        page += QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\">").arg(frame.refreshSeconds);
    page += QStringLiteral("<title>%1 · %2</title><style>%3</style></head><body>\n<nav>")
                .arg(html(lineText(title, language)), html(lineText(LineText::Title, language)),
                     QString::fromLatin1(kStyle));
    for (const NavEntry &entry : kNavigation)
        page += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(pageLink(frame, QString::fromLatin1(entry.path)), html(lineText(entry.text, language)));
    // A copy that differs only in the language. With the page's own path and query the switch
    // leads back to the same view, so a search is still there in the other language.
    PageFrame other = frame;
    other.language = language == Language::Chinese ? Language::English : Language::Chinese;
    // The link names the other language in that language, for a reader who cannot read the present
    // one.
    page += QStringLiteral("<span class=\"lang\"><a href=\"%1\" hreflang=\"%2\">%3</a></span></nav>\n")
                .arg(pageLink(other, frame.path, frame.query), languageCode(other.language),
                     other.language == Language::Chinese ? QStringLiteral("中文") : QStringLiteral("English"));
    page += QStringLiteral("<h1>%1</h1>\n").arg(html(lineText(title, language)));
    page += body;
    // Only a page that reloads itself tells when it was made and how often it is renewed.
    if (frame.refreshSeconds > 0)
        page += QStringLiteral("<p class=\"stamp\">%1</p>\n")
                    .arg(html(lineText(LineText::Refreshed, language)
                                  .arg(pageTime(frame.now), QString::number(frame.refreshSeconds))));
    page += QStringLiteral("</body></html>\n");
    return page.toUtf8();
}
