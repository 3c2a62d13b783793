// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/LineServer.h"

#include "line/AccessToken.h"
#include "line/LineTexts.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>

#include <cstdio>

namespace {
// Answers each HTTP request from the line's database and logs when that database fails or comes
// back. handleRequest() checks admission, then the method, connects if needed, and passes the
// result of lineAnswer() to send(), which writes status, headers and body in that order.
// m_connected and m_lastProblem carry the database's condition from one request to the next.
void send(QHttpServerResponder &responder, const LineAnswer &answer, bool withBody)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    for (const auto &[name, value] : answer.headers)
        responder.writeHeader(name, value);
    // The length of the whole body even for HEAD, where no body follows.
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    if (withBody)
        responder.writeBody(answer.body);
    else
        responder.writeBody(QByteArray());
}
} // namespace

LineServer::LineServer(QString uri, LineSettings settings, QByteArray token, QObject *parent)
    : QAbstractHttpServer(parent), m_uri(std::move(uri)), m_settings(std::move(settings)), m_token(std::move(token))
{
}

bool LineServer::connectDatabase(QString *problem)
{
    ReportProblem failure;
    m_connected = m_dashboard.open(m_uri, &failure);
    if (!m_connected)
        *problem = failure.values.isEmpty() ? QString() : failure.values.back();
    return m_connected;
}

bool LineServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const QByteArray acceptLanguage = request.value("Accept-Language");
    // Comes first, so that a request without admission causes no database work.
    if (!requestAdmitted(request.remoteAddress(), request.value("Authorization"), m_token)) {
        send(responder, unauthorizedAnswer(acceptLanguage), true);
        return true;
    }
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    if (request.method() != QHttpServerRequest::Method::Get && !head) {
        send(responder, methodNotAllowedAnswer(), true);
        return true;
    }
    QString problem;
    // The result is not needed here: a failure leaves m_connected false and its reason in
    // `problem`, which lineAnswer() is given.
    if (!m_connected)
        connectDatabase(&problem);
    const LineAnswer answer = lineAnswer(m_dashboard, m_settings, request.url(), acceptLanguage, &problem);
    if (answer.status == 503)
        m_connected = false; // connect again for the next request
    noteProblem(answer.status == 503 ? problem : QString());
    send(responder, answer, !head);
    return true;
}

void LineServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // handleRequest() answers every request.
}

void LineServer::noteProblem(const QString &problem)
{
    // Logs changes only: a page refreshing during one lasting failure writes one line, and a first
    // success writes none, as m_lastProblem starts empty.
    if (problem == m_lastProblem)
        return;
    m_lastProblem = problem;
    const QString line = problem.isEmpty() ? lineText(LineText::DatabaseReadAgain)
                                           : lineText(LineText::DatabaseCannotOpen).arg(problem);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
