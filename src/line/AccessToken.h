// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

// The token a request from beyond loopback must carry: the first line of
// the token file, without the spaces around it; nothing with the reason in
// the program's words when it cannot be read or is too short to guess at.
std::optional<QByteArray> readAccessToken(const QString &path, QString *error);

// Whether a request may see the pages: it comes from this machine's
// loopback, or its Authorization header carries the token (as a bearer
// token, or as the password of HTTP Basic, any user name). The token is
// compared in a time that does not tell how much of it was right.
bool requestAdmitted(const QHostAddress &from, const QByteArray &authorization, const QByteArray &token);
