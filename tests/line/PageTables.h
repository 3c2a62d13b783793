// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The text a person reads in a piece of a page's document: its tags left
// out (a line break as a space), its entities as the characters they are.
inline QString readableText(QString markup)
{
    static const QRegularExpression kBreak(QStringLiteral("<br\\s*/?>"));
    static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
    markup.replace(kBreak, QStringLiteral(" "));
    markup.remove(kTag);
    markup.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    markup.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    markup.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    markup.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    markup.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    markup.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return markup.simplified();
}

// The part of a document from the element with id `id` to the end of the
// first table in it.
inline QString tableOf(const QString &dom, const QString &id)
{
    const qsizetype start = dom.indexOf(QStringLiteral("id=\"%1\"").arg(id));
    if (start < 0)
        return {};
    const qsizetype end = dom.indexOf(QStringLiteral("</table>"), start);
    return end < 0 ? QString() : dom.mid(start, end - start);
}

// The rows of the table that `id` names (the header row left out), each
// as the texts of its cells.
inline QList<QStringList> tableRows(const QString &dom, const QString &id)
{
    static const QRegularExpression kRow(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression kCell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QList<QStringList> rows;
    const QString table = tableOf(dom, id);
    for (const QRegularExpressionMatch &row : kRow.globalMatch(table)) {
        QStringList cells;
        for (const QRegularExpressionMatch &cell : kCell.globalMatch(row.captured(1)))
            cells << readableText(cell.captured(1));
        if (!cells.isEmpty())
            rows << cells;
    }
    return rows;
}
