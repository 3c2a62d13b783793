// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/ReportSources.h"

#include "production/PgConnection.h"

#include <QFile>
#include <QJsonDocument>

namespace {
// The JSON lines of `text`; the last without its line end is left out.
void splitLines(const QByteArray &text, LoggedLines *lines)
{
    qint64 number = 0;
    qsizetype from = 0;
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', from)) {
        const QByteArray line = text.mid(from, end - from);
        from = end + 1;
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // Valid JSON that is not an object, such as an array, counts as unreadable as well.
        if (error.error == QJsonParseError::NoError && document.isObject())
            lines->lines.push_back(document.object());
        else
            lines->unreadable.push_back(number);
    }
    // `from` is now just past the last line end, or 0 when there was none. Trailing blanks do not
    // count as an unfinished line.
    lines->unfinishedEnd = !text.mid(from).trimmed().isEmpty();
}

bool readLines(const QString &path, LoggedLines *lines, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    const QByteArray text = file.readAll();
    // readAll() returns whatever it got before a failure, so only the file's error state tells a
    // short read from a whole one.
    if (file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return false;
    }
    splitLines(text, lines);
    return true;
}

// Empty text, other characters or a number beyond 64 bits give nothing instead of 0, which is a
// valid number here.
std::optional<std::uint64_t> decimalNumber(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

// Writes the same form as the "time" of a log line, which logLinesSince() relies on for its
// comparison.
QString utcText(const QDateTime &moment)
{
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs) : QString();
}
} // namespace

// A missing log file is a failure here, unlike a missing spool in readSpool().
bool readLogFile(const QString &path, LoggedLines *lines, ReportProblem *problem)
{
    QString why;
    if (readLines(path, lines, &why))
        return true;
    *problem = {ReportProblemKind::LogCannotRead, {path, why}};
    return false;
}

bool readSpool(const QString &path, LoggedLines *lines, ReportProblem *problem)
{
    if (!QFile::exists(path))
        return true;
    QString why;
    if (readLines(path, lines, &why))
        return true;
    *problem = {ReportProblemKind::SpoolCannotRead, {path, why}};
    return false;
}

// On a missing or empty file `next` is left untouched and the call succeeds, so the caller should
// pass it in empty.
bool readStateNext(const QString &path, std::optional<std::uint64_t> *next, ReportProblem *problem)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = {ReportProblemKind::StateCannotRead, {path, file.errorString()}};
        return false;
    }
    // Only the first line of at most 64 bytes is used: "150\nabc" gives 150, while "150 abc" on
    // one line is not a number.
    const QByteArray text = file.read(64).trimmed();
    if (text.isEmpty())
        return true;
    *next = decimalNumber(QString::fromLatin1(text.split('\n').constFirst().trimmed()));
    if (*next)
        return true;
    *problem = {ReportProblemKind::StateNotANumber, {path}};
    return false;
}

// Returns false in every case, so that a caller can fill in the problem and leave in one
// statement. It names the database by m_shown, which open() sets.
bool ReportDatabase::failed(const QString &why, ReportProblem *problem) const
{
    *problem = {ReportProblemKind::DatabaseCannotRead, {m_shown, why}};
    return false;
}

bool ReportDatabase::open(const QString &uri, ReportProblem *problem)
{
    // Set before anything can fail, because each problem reported below names the database by it.
    m_shown = PgConnection::shownUri(uri);
    const ProductionProblem uriProblem = PgConnection::uriProblem(uri);
    // Has a kind of its own and is checked before connecting, so a URI with a password in it is
    // refused without reaching the server.
    if (uriProblem.kind == ProductionProblemKind::DatabasePasswordInUri) {
        *problem = {ReportProblemKind::DatabasePasswordInUri, {m_shown}};
        return false;
    }
    if (!uriProblem.isNone())
        return failed(uriProblem.values.value(0), problem);
    QString why;
    // One snapshot for everything the report reads: a number taken and
    // logged between two reads cannot look taken but not logged. A read
    // takes no lock that a station's insert or take waits for.
    if (!m_connection.connect(uri, &why)
        || !m_connection.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, &why))
        return failed(why, problem);
    return true;
}

// Has three outcomes: nothing means the query failed and `problem` is filled, while false means
// the column is not there. Callers must test for the first before using the value.
std::optional<bool> ReportDatabase::hasColumn(const QString &table, const QString &column, ReportProblem *problem)
{
    QString why;
    const auto rows = m_connection.run("SELECT count(*) FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND table_name = $1 AND column_name = $2",
                                       {table, column}, &why);
    if (!rows) {
        failed(why, problem);
        return std::nullopt;
    }
    return !rows->rows.isEmpty() && rows->rows.front().value(0) != QLatin1String("0");
}

bool ReportDatabase::logLines(LoggedLines *lines, ReportProblem *problem)
{
    return linesOf("SELECT line::text FROM zazovod_log ORDER BY id", {}, lines, problem);
}

bool ReportDatabase::logLinesSince(const QString &host, const QDateTime &since, LoggedLines *lines,
                                   ReportProblem *problem)
{
    // Compares times as text. That works because both sides are UTC in one fixed-width form, where
    // T05:59:59.999Z sorts before T06:00:00.000Z.
    return linesOf("SELECT line::text FROM zazovod_log "
                   "WHERE line->>'host' = $1 AND line->>'time' >= $2 ORDER BY id",
                   {host, utcText(since)}, lines, problem);
}

// Joins the rows into one text so that database lines pass through the same parsing as a file's.
// Every row gets a line end, so unfinishedEnd stays false, and an unreadable line's number is its
// place in the result, not its database id.
bool ReportDatabase::linesOf(const char *query, const QStringList &values, LoggedLines *lines,
                             ReportProblem *problem)
{
    QString why;
    const auto rows = m_connection.run(query, values, &why);
    if (!rows)
        return failed(why, problem);
    QByteArray text;
    for (const QStringList &row : rows->rows)
        text += row.value(0).toUtf8() + '\n';
    splitLines(text, lines);
    return true;
}

bool ReportDatabase::issued(std::vector<Issued> *ranges, ReportProblem *problem)
{
    QString why;
    // The numbers are fetched as text and parsed by decimalNumber(), and the time is formatted to
    // fit Qt::ISODateWithMs below.
    const auto rows = m_connection.run("SELECT field, first_value::text, last_value::text, step::text, "
                                       "to_char(issued_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') "
                                       "FROM zazovod_issued ORDER BY id",
                                       {}, &why);
    if (!rows)
        return failed(why, problem);
    for (const QStringList &row : rows->rows) {
        const auto first = decimalNumber(row.value(1)), last = decimalNumber(row.value(2)),
                   step = decimalNumber(row.value(3));
        // A row that does not parse, or has step 0, is left out without a problem being reported.
        // A zero step must not get through, since gapsIn() divides by it.
        if (first && last && step && *step > 0)
            ranges->push_back(
                {row.value(0), *first, *last, *step, QDateTime::fromString(row.value(4), Qt::ISODateWithMs)});
    }
    return true;
}

bool ReportDatabase::loggedIds(const QStringList &ids, std::set<QString> *held, ReportProblem *problem)
{
    // Saves both queries when there is nothing to ask, and leaves `held` as it was.
    if (ids.isEmpty())
        return true;
    // A line's own id is a column of its own where the log has one, else
    // the member of the line.
    const std::optional<bool> column = hasColumn(QStringLiteral("zazovod_log"), QStringLiteral("line_id"), problem);
    // Tests whether the lookup worked, not its answer; hasColumn() has already filled `problem`.
    if (!column)
        return false;
    QString why;
    // All ids travel as one parameter, such as {a,b}. They are not quoted, so an id must hold no
    // comma, brace or quote; readSources() passes only ids of 32 hex digits.
    const QString array = u'{' + ids.join(u',') + u'}';
    const auto rows =
        *column ? m_connection.run("SELECT line_id FROM zazovod_log WHERE line_id = ANY($1::text[])", {array}, &why)
                : m_connection.run("SELECT line->>'id' FROM zazovod_log WHERE line->>'id' = ANY($1::text[])", {array},
                                   &why);
    if (!rows)
        return failed(why, problem);
    // Only ids the log holds come back, so the caller takes each id missing from `held` as not
    // logged yet.
    for (const QStringList &row : rows->rows)
        held->insert(row.value(0));
    return true;
}
