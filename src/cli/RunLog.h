#pragma once

#include "cli/BoxReport.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// The run log of --log: one JSON object per chip and line, appended.
//
// Each line goes out in one write() on a descriptor opened with O_APPEND,
// under an exclusive lock (flock) on the log, and is synced before the next
// chip: a crash leaves at most the line under way missing, never half of
// it, and several runs may append to one log at once. A last line without
// its line end (a write cut short by a full disk or a power loss) is
// removed when the log is opened, so that every line reads as JSON.
class RunLog {
public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    // Opens (or creates) the log; false with a reason.
    bool open(const QString &path, QString *error);
    // Appends `line` (one JSON object, no line end) and its line end.
    bool append(const QByteArray &line, QString *error);

private:
    int m_fd = -1;
    QString m_path;
};

// What a log line says besides the box's report.
struct RunLogContext {
    QString host;
    QString run;        // this run's id: the lines of one run share it
    QString file;       // the file programmed or verified, as an absolute path; empty: none
    QString fileSha256; // of the file's bytes as read
    QString jobPath;    // --job: the job file's absolute path; empty: none
    QString jobSha256;  // --job: its SHA-256
};

// A serial number's value in JSON: a number up to 2^53, which every JSON
// reader holds exactly; beyond it, its decimal digits as a string.
QJsonValue serialValueJson(std::uint64_t value);

// The line for one chip: time (UTC, ISO 8601 with milliseconds), host,
// run, round, port, device, chip, command, file, file_sha256, job, serial,
// serial_value, fields, result, reason, code, message, crc32, seconds.
QByteArray runLogLine(const BoxReport &report, const RunLogContext &context);
