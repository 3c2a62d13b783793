// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programmer/BoxReport.h"
#include "production/LoggedNumbers.h"
#include "production/RunLogSink.h"
#include "production/SerialField.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <sys/types.h>

// The run log of --log: one JSON object per chip and line, appended.
//
// Each line goes out in one write() on a descriptor opened with O_APPEND,
// under an exclusive lock (flock) on the log, and is synced before the next
// chip: a crash leaves at most the line under way missing, never half of
// it, and several runs may append to one log at once.
//
// The log only grows. A last line without its line end (a copy, an editor,
// a write cut short by a full disk or a power loss) is ended when it is a
// whole JSON object; otherwise it is moved whole into FILE.torn-<UTC time>
// beside the log before the log goes on. Either is said in `repair()`. A
// file that does not begin with a JSON line is not a log: it is refused and
// left as it is.
class RunLog : public RunLogSink {
public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    // Opens (or creates) the log; false with a reason ("not-a-log": the file
    // is something else, left as it is; "log-not-writable": it cannot be
    // opened or mended).
    bool open(const QString &path, ProductionProblem *error, QString *reason = nullptr);
    // Appends `line` (one JSON object, no line end) and its line end.
    bool append(const QByteArray &line, ProductionProblem *error) override;
    // What open() did to a torn last line, for the operator; none when it
    // found none.
    const ProductionProblem &repair() const { return m_repair; }
    const QString &path() const { return m_path; }

    // The numbers the log holds (LoggedNumbers), counting the lines
    // appended since the last call, by this run or by any other. False,
    // with a reason, when a line cannot be read as JSON: its numbers would
    // be unknown.
    bool readNumbers(ProductionProblem *error);
    LoggedNumbers &numbers() { return m_numbers; }

private:
    bool mendTornLine(off_t size, ProductionProblem *error);

    int m_fd = -1;
    QString m_path;
    ProductionProblem m_repair;
    bool m_readable = false; // a regular file, whose lines can be read back
    // What readNumbers() has read.
    off_t m_scanned = 0;     // the lines before this offset
    qint64 m_lineNumber = 0; // this many lines
    LoggedNumbers m_numbers;
};

// What a log line says besides the box's report.
struct RunLogContext {
    QString host;
    QString run;        // this run's id: the lines of one run share it
    QString started;    // when the run started: UTC, ISO 8601 with milliseconds
    QString version;    // the program's version
    QString operatorName; // --operator; empty: not given
    QString job;        // the job file the run follows; empty: none
    QString file;       // the file programmed or verified, as an absolute path; empty: none
    QString fileSha256; // of the file's bytes as read
    QString jobPath;    // --job: the job file's absolute path; empty: none
    QString jobSha256;  // --job: its SHA-256
    QString product;    // the product the job numbers; empty: a run without a job
};

// A serial number's value in JSON: a number up to 2^53, which every JSON
// reader holds exactly; beyond it, its decimal digits as a string.
QJsonValue serialValueJson(std::uint64_t value);

// The line for one chip: id (32 hex digits of its own), time (UTC, ISO 8601 with milliseconds), started,
// host, run, version, operator, job, product, round, port, device, chip, command,
// file, file_sha256, serial, serial_value, fields (every field written:
// name, format, address, text, value), result, reason, code, message,
// verified (a verify compared the chip and it matched), crc32, chip_sha256
// (of what the chip holds, when it was read back), seconds.
QByteArray runLogLine(const BoxReport &report, const RunLogContext &context);
