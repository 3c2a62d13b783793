// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/IssuedRecord.h"

#include "core/SystemError.h"
#include "production/DurableFiles.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The record keeps its numbers as text, because a JSON number read as a double is exact only up to
// 2^53. A member that is missing or not text reads as an empty string, which fails the conversion
// and gives nothing.
std::optional<std::uint64_t> decimal(const QJsonValue &value)
{
    bool ok = false;
    const qulonglong number = value.toString().toULongLong(&ok, 10);
    return ok ? std::optional<std::uint64_t>(number) : std::nullopt;
}

QString decimalText(std::uint64_t value)
{
    return QString::number(static_cast<qulonglong>(value));
}
} // namespace

IssuedRecord::IssuedRecord(const QString &statePath)
    : m_path(QFileInfo(statePath).absolutePath() + u'/' + QLatin1String(kFileName))
{
}

IssuedRecord::~IssuedRecord()
{
    unlock();
}

void IssuedRecord::unlock()
{
    // Closing the descriptor is what drops the flock, and the -1 makes a second call harmless. The
    // ranges and m_read are kept, so the next lock reads only what was added.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool IssuedRecord::lockAndRead(ProductionProblem *problem, bool create)
{
    ProductionProblem why;
    // O_APPEND puts each write at the end of the file, wherever the reads have been.
    m_fd = openOwnFile(m_path, O_RDWR | O_APPEND, &why, create);
    // No descriptor and no problem: the file is not there and was not to be created. What was
    // known of an earlier file is forgotten, and the zeroed device and inode make a file that
    // appears later be read from its start. Nothing is locked, so append must not follow.
    if (m_fd < 0 && why.isNone()) {
        m_ranges.clear();
        m_read = 0;
        m_device = 0;
        m_inode = 0;
        return true;
    }
    if (m_fd < 0) {
        *problem = {ProductionProblemKind::StateCannotLock, {m_path}, why};
        return false;
    }
    int locked = 0;
    do
        locked = ::flock(m_fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        *problem = {ProductionProblemKind::StateCannotLock, {m_path, systemErrorText()}};
        unlock();
        return false;
    }
    // Read only under the lock, so that no other run adds a range between this reading and the
    // append.
    if (!readNew(problem)) {
        unlock();
        return false;
    }
    return true;
}

// Used after locking and again after each append. It goes on from m_read, so a long record is
// parsed once and not at each take.
bool IssuedRecord::readNew(ProductionProblem *problem)
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        *problem = {ProductionProblemKind::LogCannotRead, {m_path, systemErrorText()}};
        return false;
    }
    // Another file under the name, or one cut shorter: read it anew.
    if (info.st_dev != m_device || info.st_ino != m_inode || info.st_size < m_read) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
        m_read = 0;
        m_lineNumber = 0;
        m_ranges.clear();
    }
    // With nothing new the buffer is empty and the loop below does not run.
    QByteArray bytes(static_cast<qsizetype>(info.st_size - m_read), Qt::Uninitialized);
    off_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(m_fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done), m_read + done);
        if (n < 0 && errno == EINTR)
            continue;
        // An end of file before the size fstat gave means the file shrank meanwhile; it counts as
        // a failure, like a read error.
        if (n <= 0) {
            *problem = {ProductionProblemKind::LogCannotRead, {m_path, systemErrorText()}};
            return false;
        }
        done += n;
    }
    qsizetype from = 0;
    // Only lines closed by a newline are taken; what follows the last newline stays unread.
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', from)) {
        const QByteArray line = bytes.mid(from, end - from);
        from = end + 1;
        ++m_lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        // A line cut short by a power loss is a take that never returned
        // (the state file had moved on, no chip had its numbers): passed
        // over. A whole line without its numbers is refused: they would be
        // unknown.
        QJsonParseError parsed{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parsed);
        if (parsed.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const QJsonObject object = document.object();
        const auto first = decimal(object.value(QStringLiteral("first")));
        const auto last = decimal(object.value(QStringLiteral("last")));
        const auto step = decimal(object.value(QStringLiteral("step")));
        if (!first || !last || !step) {
            *problem = {ProductionProblemKind::LogLineNotJson, {QString::number(m_lineNumber), m_path}};
            return false;
        }
        m_ranges.push_back({object.value(QStringLiteral("space")).toString(),
                            object.value(QStringLiteral("field")).toString(),
                            {*first, *last, *step},
                            object.value(QStringLiteral("host")).toString(),
                            object.value(QStringLiteral("run")).toString(),
                            object.value(QStringLiteral("time")).toString(),
                            object.value(QStringLiteral("state")).toString()});
    }
    // Moves past the whole lines only. With 50 new bytes after offset 100 and the last newline at
    // index 39, m_read becomes 140, and the 10 bytes after it show append that a line was cut
    // short.
    m_read += from;
    return true;
}

bool IssuedRecord::append(const IssuedRange &range, ProductionProblem *problem)
{
    const QJsonObject object{
        {QStringLiteral("space"), range.space},
        {QStringLiteral("field"), range.field},
        {QStringLiteral("first"), decimalText(range.numbers.first)},
        {QStringLiteral("last"), decimalText(range.numbers.last)},
        {QStringLiteral("step"), decimalText(range.numbers.step)},
        {QStringLiteral("host"), range.host},
        {QStringLiteral("run"), range.run},
        {QStringLiteral("time"), range.when},
        {QStringLiteral("state"), range.where},
    };
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    // m_read is the end of the last whole line, so a larger size means a cut line at the end.
    // Without the extra newline the new range would be joined to it, fail to parse and be passed
    // over.
    struct stat info {};
    // A line cut short before: this one begins on a line of its own.
    if (::fstat(m_fd, &info) == 0 && info.st_size > m_read)
        line.prepend('\n');
    if (!writeWhole(m_fd, line) || ::fsync(m_fd) != 0) {
        *problem = {ProductionProblemKind::StateCannotWrite, {m_path}, systemProblem(systemErrorText())};
        return false;
    }
    // Takes the line just written into m_ranges, so a later check finds it there, and moves m_read
    // past it.
    return readNew(problem);
}
