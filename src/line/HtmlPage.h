// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "line/LineTexts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrlQuery>

// What every page of the dashboard shares: the reader's language, where
// the page is (for the language switch), when it was made and how often
// it refreshes itself (0: never).
struct PageFrame {
    Language language = Language::English;
    QString path = QStringLiteral("/");
    QUrlQuery query; // the page's own query, without the language
    QDateTime now;
    int refreshSeconds = 5;
};

// `text` as HTML text or a quoted attribute's value: <, >, &, " and '
// written as entities, so that a name typed with markup shows as typed.
QString html(const QString &text);

// A link to `path` with `query` that keeps the page's language.
QString pageLink(const PageFrame &frame, const QString &path, QUrlQuery query = {});

// The whole page: its title, the navigation, the language switch, the
// time it was made and `body` (HTML made with html() around every value).
QByteArray pageBytes(const PageFrame &frame, LineText title, const QString &body);

// A table: the header cells' texts and the rows' cells, each already HTML.
QString htmlTable(const QStringList &header, const QList<QStringList> &rows, const QString &rowClass = {});

// A time as the page shows it: local, to the second.
QString pageTime(const QDateTime &time);
