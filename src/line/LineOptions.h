// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/LogTally.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What zazovod-line is started with.
struct LineOptions {
    QString database; // the line's postgresql: URI, without a password
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8470;
    QString tokenFile; // empty: none (only loopback may be listened on then)
    std::vector<ShiftHours> shifts;
    int refreshSeconds = 5;
    bool help = false;
    bool version = false;
};

// The environment variable the URI is taken from when the command line
// gives none (the service's environment file sets it).
inline constexpr const char *kDatabaseVariable = "ZAZOVOD_LINE_DATABASE";

// "127.0.0.1:8470", "[::1]:8470", "0.0.0.0:80" (port 0: any free port);
// nothing when `text` is not an address and a port.
std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString &text);
// "ADDRESS:PORT" again, IPv6 in brackets.
QString listenAddressText(const QHostAddress &address, quint16 port);

// The options of `arguments` (the program's name first) and `environment`;
// nothing with the message in the program's language when they are wrong.
// `parser` is left set up for --help.
std::optional<LineOptions> parseLineOptions(QCommandLineParser &parser, const QStringList &arguments,
                                            const QProcessEnvironment &environment, QString *error);
