// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/LogTally.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class PgConnection;

// Why a report cannot be made, one kind per meaning; each names its data in
// order ("system": the system's or the server's words).
enum class ReportProblemKind {
    LogCannotRead,         // path, system
    DatabaseCannotRead,    // the database as shown, system
    DatabasePasswordInUri, // the database as shown
    StateCannotRead,       // path, system
    StateNotANumber,       // path
    SpoolCannotRead,       // path, system
    SpoolNeedsDatabase,    // path
};

struct ReportProblem {
    ReportProblemKind kind = ReportProblemKind::LogCannotRead;
    QStringList values;
};

// The lines of a log as read: every line that is a JSON object, in order.
struct LoggedLines {
    std::vector<QJsonObject> lines;
    std::vector<qint64> unreadable; // the numbers of the lines that are not (counted from 1)
    bool unfinishedEnd = false;     // the last line has no line end yet (being written): left out
};

// A log file's lines, read without a lock (a station appends whole lines
// under its own lock, and a last line without its end is left out); false
// when it cannot be read.
bool readLogFile(const QString &path, LoggedLines *lines, ReportProblem *problem);

// The line's database, read in one snapshot that takes no lock a station
// waits for, and writes nothing. The URI as PgConnection takes it.
class ReportDatabase {
public:
    explicit ReportDatabase(PgConnection &connection) : m_connection(connection) {}

    // Connects and opens the snapshot.
    bool open(const QString &uri, ReportProblem *problem);
    // Every log line, in the order the database took them.
    bool logLines(LoggedLines *lines, ReportProblem *problem);
    // The log lines of `host` from `since` on (the lines a station's shift
    // counts at its start).
    bool logLinesSince(const QString &host, const QDateTime &since, LoggedLines *lines, ReportProblem *problem);
    // The numbers issued, range by range, each with the time it was taken.
    struct Issued {
        QString field;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::uint64_t step = 1;
        QDateTime at;
    };
    bool issued(std::vector<Issued> *ranges, ReportProblem *problem);
    // Which of the line ids the log holds.
    bool loggedIds(const QStringList &ids, std::set<QString> *held, ReportProblem *problem);

private:
    bool failed(const QString &why, ReportProblem *problem) const;
    // The log lines a query gives, one a row.
    bool linesOf(const char *query, const QStringList &values, LoggedLines *lines, ReportProblem *problem);
    std::optional<bool> hasColumn(const QString &table, const QString &column, ReportProblem *problem);

    PgConnection &m_connection;
    QString m_shown;
};

// The next number a state file holds (nothing: the file is missing or
// empty); false when it cannot be read or holds something else.
bool readStateNext(const QString &path, std::optional<std::uint64_t> *next, ReportProblem *problem);

// The lines of a spool (JSON lines, each a log line with its "id"); a
// missing spool has none.
bool readSpool(const QString &path, LoggedLines *lines, ReportProblem *problem);
