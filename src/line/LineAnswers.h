// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/LineDashboard.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <vector>

// What the dashboard answers a request: its status, its headers and its
// body. No socket in it, so that the same answers can be made and read
// without a server.
struct LineAnswer {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// How the dashboard answers: over which database, with which shifts and
// how often its pages refresh.
struct LineSettings {
    std::vector<ShiftHours> shifts;
    int refreshSeconds = 5;
};

// The answer to GET `url` from a browser that accepts `acceptLanguage`;
// what could not be read from the database is said in the page, and its
// reason (never the URI) goes to `problem` for the log.
LineAnswer lineAnswer(LineDashboard &dashboard, const LineSettings &settings, const QUrl &url,
                      const QByteArray &acceptLanguage, QString *problem);

// The answers to a request that may not be answered: without the token
// (401, asking for it), or of another method than GET and HEAD (405).
LineAnswer unauthorizedAnswer(const QByteArray &acceptLanguage);
LineAnswer methodNotAllowedAnswer();
