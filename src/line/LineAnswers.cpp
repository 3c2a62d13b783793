// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/LineAnswers.h"

#include "line/Exports.h"
#include "line/PageLanguage.h"
#include "line/Pages.h"

#include <QUrlQuery>

#include <functional>

namespace {
// Turns a request's URL into a complete answer with status, headers and body. lineAnswer gathers
// what a handler needs in a Request, looks for the path among the fixed pages, then among the
// export files, and otherwise answers 404. A handler reads from the dashboard into local variables
// and renders them only when the read succeeded; a failed read goes through Request::unreadable,
// which gives a 503 page and passes the reason back. The refusals, 401 and 405, are made apart
// from this path and read no data.
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

QPair<QByteArray, QByteArray> header(const QByteArray &name, const QByteArray &value)
{
    return {name, value};
}

// The headers of every answer: nothing kept by a cache between stations'
// changes (and the page's language is the browser's), no script run even
// if a value slipped through unescaped.
QList<QPair<QByteArray, QByteArray>> commonHeaders(const QByteArray &type)
{
    // default-src 'none' forbids whatever is not named after it, scripts included. Inline styles
    // must be allowed because pageBytes writes its style sheet into the page, and form-action lets
    // the chip search be sent to this server.
    return {{"Content-Type", type},
            {"Cache-Control", "no-store"},
            {"X-Content-Type-Options", "nosniff"},
            {"Content-Security-Policy",
             "default-src 'none'; style-src 'unsafe-inline'; img-src 'self' data:; form-action 'self'"},
            {"Referrer-Policy", "no-referrer"},
            {"Vary", "Accept-Language"}};
}

LineAnswer answer(int status, const QByteArray &type, QByteArray body)
{
    return {status, commonHeaders(type), std::move(body)};
}

// A download's answer: its type and the file name it is saved as.
LineAnswer download(const QByteArray &type, const QString &name, QByteArray body)
{
    LineAnswer reply = answer(200, type, std::move(body));
    // The name stands between quotes in the header. exportFile passes only "lines" or a name that
    // isShiftTable accepted, with its extension, and not just any text from the URL.
    reply.headers.append(header("Content-Disposition", "attachment; filename=\"" + name.toLatin1() + '"'));
    return reply;
}

// What one request's handlers share. The dashboard, the settings and the problem text are borrowed
// from lineAnswer's caller and must outlive the call; frame and query are copies, so a handler may
// change them for its own page.
struct Request {
    LineDashboard &dashboard;
    const LineSettings &settings;
    PageFrame frame;
    QUrlQuery query;
    QString *problem;

    // The page that says the database could not be read, the reason kept
    // for the log.
    LineAnswer unreadable(LineText title, const ReportProblem &failure) const
    {
        *problem = failure.values.isEmpty() ? QString() : failure.values.back();
        // The last of the failure's values is the reason, or an empty text when there are none;
        // the page and the log get the same words. 503 tells the client that the service is
        // unavailable for now, not that the address is wrong.
        return answer(503, kHtml,
                      problemPage(frame, title, lineText(LineText::DatabaseUnreadable, frame.language).arg(*problem)));
    }
};

LineAnswer lineNow(Request &request)
{
    std::vector<StationNow> stations;
    ReportProblem failure;
    if (!request.dashboard.stations(QDateTime(), &stations, &failure))
        return request.unreadable(LineText::PageLine, failure);
    return answer(200, kHtml, linePage(request.frame, stations));
}

LineAnswer shiftNow(Request &request)
{
    ShiftView shift;
    ReportProblem failure;
    // The shift is looked up by the frame's time, the same one the page's stamp shows, so that the
    // two agree even at a change of shift.
    if (!request.dashboard.shift(request.frame.now, request.settings.shifts, &shift, &failure))
        return request.unreadable(LineText::PageShift, failure);
    return answer(200, kHtml, shiftPage(request.frame, shift));
}

LineAnswer findChip(Request &request)
{
    const QString value = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    // Put into the frame's query so that the language switch repeats the search instead of opening
    // an empty form.
    request.frame.query.addQueryItem(QStringLiteral("q"), value);
    request.frame.refreshSeconds = 0; // a search is read, not watched
    std::vector<QJsonObject> lines;
    ReportProblem failure;
    // An empty search does not ask the database; chipPage then shows the form alone.
    if (!value.isEmpty() && !request.dashboard.findChip(value, &lines, &failure))
        return request.unreadable(LineText::PageChip, failure);
    return answer(200, kHtml, chipPage(request.frame, value, lines));
}

LineAnswer exportList(Request &request)
{
    // The list of links does not change with the line, so it need not reload.
    request.frame.refreshSeconds = 0;
    return answer(200, kHtml, exportPage(request.frame));
}

// A plain function pointer is enough, since handlers take their whole state from the Request; it
// also lets the table be constexpr.
struct Route {
    const char *path;
    LineAnswer (*answer)(Request &request);
};
// Paths are compared whole, so "/shift/" does not match "/shift", and the order of the entries
// does not matter.
constexpr Route kRoutes[] = {
    {"/", &lineNow},
    {"/shift", &shiftNow},
    {"/chip", &findChip},
    {"/export", &exportList},
};

// /export/NAME.csv or /export/NAME.json: the shift's lines, or one of its
// tables.
std::optional<LineAnswer> exportFile(Request &request, const QString &path)
{
    static const QString kPrefix = QStringLiteral("/export/");
    // Nothing returned means that the path names no export, and lineAnswer goes on to its 404.
    if (!path.startsWith(kPrefix))
        return std::nullopt;
    const QString file = path.mid(kPrefix.size());
    const bool csv = file.endsWith(QLatin1String(".csv"));
    if (!csv && !file.endsWith(QLatin1String(".json")))
        return std::nullopt;
    // For /export/lines.csv the file is "lines.csv" and the name "lines".
    const QString name = file.left(file.lastIndexOf(u'.'));
    const QByteArray type = csv ? QByteArrayLiteral("text/csv; charset=utf-8") : QByteArrayLiteral("application/json");
    ReportProblem failure;
    if (name == u"lines") {
        std::vector<QJsonObject> lines;
        if (!request.dashboard.shiftLines(request.frame.now, request.settings.shifts, &lines, &failure))
            return request.unreadable(LineText::PageExport, failure);
        return download(type, file, csv ? linesCsv(lines) : linesJson(lines));
    }
    // Tested before the shift is read, so that an unknown name costs no query and shiftTable() is
    // only asked for a table that exists.
    if (!isShiftTable(name))
        return std::nullopt;
    ShiftView shift;
    if (!request.dashboard.shift(request.frame.now, request.settings.shifts, &shift, &failure))
        return request.unreadable(LineText::PageExport, failure);
    const ShiftTable &table = shiftTable(name);
    return download(type, file, csv ? tableCsv(table, shift) : tableJson(table, shift));
}
} // namespace

LineAnswer lineAnswer(LineDashboard &dashboard, const LineSettings &settings, const QUrl &url,
                      const QByteArray &acceptLanguage, QString *problem)
{
    QUrlQuery query(url);
    PageFrame frame;
    frame.language = pageLanguage(query.queryItemValue(QStringLiteral("lang")), acceptLanguage);
    frame.path = url.path();
    frame.now = QDateTime::currentDateTime();
    frame.refreshSeconds = settings.refreshSeconds;
    // The Request takes its own copy of the frame: what a handler changes there does not come
    // back, and stopping the refresh further down affects the 404 page alone.
    Request request{dashboard, settings, frame, query, problem};
    for (const Route &route : kRoutes) {
        if (frame.path == QLatin1String(route.path))
            return route.answer(request);
    }
    if (std::optional<LineAnswer> file = exportFile(request, frame.path))
        return *file;
    frame.refreshSeconds = 0;
    return answer(404, kHtml, problemPage(frame, LineText::NotFound, lineText(LineText::NotFound, frame.language)));
}

LineAnswer unauthorizedAnswer(const QByteArray &acceptLanguage)
{
    // No URL is known here, so the path keeps its default "/" and the language switch leads to the
    // first page.
    PageFrame frame;
    frame.language = pageLanguage(QString(), acceptLanguage);
    frame.now = QDateTime::currentDateTime();
    // Without this the frame's default of 5 seconds would reload the page and ask for the token
    // again and again.
    frame.refreshSeconds = 0;
    LineAnswer reply =
        answer(401, kHtml, problemPage(frame, LineText::Unauthorized, lineText(LineText::Unauthorized, frame.language)));
    // This header makes a browser ask for a user name and password; carriedToken then takes the
    // password as the token and ignores the name.
    reply.headers.append(header("WWW-Authenticate", R"(Basic realm="zazovod-line", charset="UTF-8")"));
    return reply;
}

LineAnswer methodNotAllowedAnswer()
{
    LineAnswer reply = answer(405, "text/plain; charset=utf-8", "GET or HEAD\n");
    // HTTP requires a 405 answer to list the methods that are allowed.
    reply.headers.append(header("Allow", "GET, HEAD"));
    return reply;
}
