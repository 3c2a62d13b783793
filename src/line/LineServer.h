// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "line/LineAnswers.h"
#include "production/LineDashboard.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QString>

// The dashboard's HTTP server: every GET answered from the line's
// database (connected again on the next request after a failure), a
// request from beyond loopback only with the token. Writes a line to
// standard error when the database cannot be read, or can be again; never
// the URI nor the token.
class LineServer : public QAbstractHttpServer {
public:
    LineServer(QString uri, LineSettings settings, QByteArray token, QObject *parent = nullptr);

    // Connects to the database; false with the reason (for the log).
    bool connectDatabase(QString *problem);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void noteProblem(const QString &problem);

    QString m_uri;
    LineSettings m_settings;
    QByteArray m_token;
    LineDashboard m_dashboard;
    bool m_connected = false;
    QString m_lastProblem;
};
