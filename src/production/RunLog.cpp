// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/RunLog.h"

#include "production/DurableFiles.h"
#include "production/NullableText.h"
#include "core/SystemError.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds an exclusive lock on a descriptor while it exists.
class Locked {
public:
    explicit Locked(int fd) : m_fd(fd)
    {
        int result = 0;
        do
            result = ::flock(m_fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
    }
    ~Locked() { ::flock(m_fd, LOCK_UN); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    int m_fd;
};

// `size` bytes of the file from `from`; false when they cannot all be read.
bool readAt(int fd, off_t from, off_t size, QByteArray *bytes)
{
    bytes->resize(static_cast<qsizetype>(size));
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes->data() + done, static_cast<std::size_t>(size - done), from + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool isJsonObject(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

// The offset just after the file's last line end before `end`, 0 when it
// has none; -1 when it cannot be read.
off_t afterLastLineEnd(int fd, off_t end)
{
    constexpr off_t kChunk = 4096;
    QByteArray buffer;
    while (end > 0) {
        const off_t from = std::max<off_t>(0, end - kChunk);
        if (!readAt(fd, from, end - from, &buffer))
            return -1;
        const qsizetype at = buffer.lastIndexOf('\n');
        if (at >= 0)
            return from + at + 1;
        end = from;
    }
    return 0;
}

// A free name beside the log for its torn line: FILE.torn-<UTC time>, with
// a count after it when that is taken. Opened (created) for writing.
int createTornFile(const QString &logPath, QString *tornPath)
{
    const QString stem = logPath + QStringLiteral(".torn-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int count = 0; count < 1000; ++count) {
        *tornPath = count == 0 ? stem : stem + u'-' + QString::number(count);
        const int fd = ::open(QFile::encodeName(*tornPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

QJsonValue serialValueJson(std::uint64_t value)
{
    constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
    if (value <= kExact)
        return QJsonValue(static_cast<qint64>(value));
    return QJsonValue(QString::number(value));
}

RunLog::~RunLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RunLog::open(const QString &path, ProductionProblem *error, QString *reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    *reason = QStringLiteral("log-not-writable");
    m_path = path;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        *error = {ProductionProblemKind::LogCannotOpen, {path, systemErrorText()}};
        return false;
    }
    Locked lock(m_fd);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        *error = {ProductionProblemKind::LogCannotOpen, {path, systemErrorText()}};
        return false;
    }
    // A pipe or a device only takes lines: there is nothing to read back.
    m_readable = S_ISREG(info.st_mode);
    if (!m_readable || info.st_size == 0)
        return true;

    // A log begins with a JSON line (or, torn, with the start of one).
    constexpr off_t kFirstLine = 64 * 1024;
    QByteArray head;
    if (!readAt(m_fd, 0, std::min<off_t>(kFirstLine, info.st_size), &head)) {
        *error = {ProductionProblemKind::LogCannotOpen, {path, systemErrorText()}};
        return false;
    }
    const qsizetype firstEnd = head.indexOf('\n');
    const bool torn = firstEnd < 0 && info.st_size <= kFirstLine && head.trimmed().startsWith('{');
    if (!torn && (firstEnd < 0 || !isJsonObject(head.left(firstEnd)))) {
        *reason = QStringLiteral("not-a-log");
        *error = {ProductionProblemKind::LogNotALog, {path}};
        return false;
    }
    return mendTornLine(info.st_size, error);
}

bool RunLog::mendTornLine(off_t size, ProductionProblem *error)
{
    QByteArray last;
    if (!readAt(m_fd, size - 1, 1, &last)) {
        *error = {ProductionProblemKind::LogCannotOpen, {m_path, systemErrorText()}};
        return false;
    }
    if (last == "\n")
        return true;
    const off_t lineStart = afterLastLineEnd(m_fd, size);
    QByteArray tail;
    if (lineStart < 0 || !readAt(m_fd, lineStart, size - lineStart, &tail)) {
        *error = {ProductionProblemKind::LogCannotOpen, {m_path, systemErrorText()}};
        return false;
    }
    // A whole line that only lacks its end (a copy, an editor) is ended.
    if (isJsonObject(tail)) {
        if (!writeWhole(m_fd, QByteArrayLiteral("\n")) || ::fsync(m_fd) != 0) {
            *error = {ProductionProblemKind::LogCannotMend, {m_path, systemErrorText()}};
            return false;
        }
        m_repair = {ProductionProblemKind::LogLineEnded, {m_path}};
        return true;
    }
    // A line cut short is moved aside whole, and only once it is safely
    // there is it taken off the log: a crash in between leaves it twice,
    // never nowhere.
    QString tornPath;
    const int torn = createTornFile(m_path, &tornPath);
    const bool moved = torn >= 0 && writeWhole(torn, tail) && ::fsync(torn) == 0;
    const QString why = systemErrorText();
    if (torn >= 0)
        ::close(torn);
    if (!moved || !syncFolderOf(tornPath)) {
        *error = {ProductionProblemKind::LogCannotMend, {m_path, why}};
        return false;
    }
    if (::ftruncate(m_fd, lineStart) != 0 || ::fsync(m_fd) != 0) {
        *error = {ProductionProblemKind::LogCannotMend, {m_path, systemErrorText()}};
        return false;
    }
    m_repair = {ProductionProblemKind::LogLineMovedAside, {m_path, QString::number(tail.size()), tornPath}};
    return true;
}

bool RunLog::append(const QByteArray &line, ProductionProblem *error)
{
    const QByteArray whole = line + '\n';
    Locked lock(m_fd);
    struct stat before {};
    const bool regular = ::fstat(m_fd, &before) == 0 && S_ISREG(before.st_mode);
    ssize_t written = 0;
    do
        written = ::write(m_fd, whole.constData(), static_cast<std::size_t>(whole.size()));
    while (written < 0 && errno == EINTR);
    if (written != whole.size()) {
        // A line cut short (a full disk) must not stay: this run's next line
        // would follow it on its line. Only this write's own bytes go.
        *error = {ProductionProblemKind::LogCannotWrite, {m_path},
                  written < 0 ? systemProblem(systemErrorText())
                              : ProductionProblem{ProductionProblemKind::LogWrotePartOfLine}};
        // When the part line cannot be cut off again, the system's words for
        // that follow as a second cause: the log then ends in it.
        if (written > 0 && regular && ::ftruncate(m_fd, before.st_size) != 0)
            error->causes.push_back(systemProblem(systemErrorText()));
        return false;
    }
    // A pipe or a terminal cannot be synced and needs not be.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        *error = {ProductionProblemKind::LogCannotSync, {m_path, systemErrorText()}};
        return false;
    }
    return true;
}

bool RunLog::readNumbers(ProductionProblem *error)
{
    constexpr off_t kChunk = 64 * 1024;
    QByteArray pending;
    while (m_readable) {
        QByteArray chunk(static_cast<qsizetype>(kChunk), Qt::Uninitialized);
        ssize_t n = 0;
        do
            n = ::pread(m_fd, chunk.data(), static_cast<std::size_t>(kChunk), m_scanned + pending.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            *error = {ProductionProblemKind::LogCannotRead, {m_path, systemErrorText()}};
            return false;
        }
        if (n == 0)
            break;
        pending += chunk.left(static_cast<qsizetype>(n));
        qsizetype from = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', from)) {
            const QByteArray line = pending.mid(from, end - from);
            from = end + 1;
            ++m_lineNumber;
            if (line.trimmed().isEmpty())
                continue;
            QJsonParseError parsed{};
            const QJsonDocument document = QJsonDocument::fromJson(line, &parsed);
            if (parsed.error != QJsonParseError::NoError || !document.isObject()) {
                *error = {ProductionProblemKind::LogLineNotJson, {QString::number(m_lineNumber), m_path}};
                return false;
            }
            m_numbers.add(document.object());
        }
        m_scanned += from;
        pending.remove(0, from);
    }
    return true;
}

namespace {
// Every field written into the chip: name, format, address, text, value.
QJsonArray fieldsJson(const std::optional<ChipSerial> &serial)
{
    QJsonArray fields;
    if (!serial)
        return fields;
    for (const ChipFieldValue &field : serial->fields)
        fields.append(QJsonObject{{QStringLiteral("name"), field.name},
                                  {QStringLiteral("format"), field.format},
                                  {QStringLiteral("address"), field.address},
                                  {QStringLiteral("text"), field.text},
                                  {QStringLiteral("value"), serialValueJson(field.value)}});
    return fields;
}
} // namespace

QByteArray runLogLine(const BoxReport &report, const RunLogContext &context)
{
    const bool readBack = report.chipReadBack && !report.sha256.isEmpty();
    QJsonObject line{
        // The line's own id: a database keeps one copy of it, however often
        // it is sent.
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::Id128)},
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("started"), textOrNull(context.started)},
        {QStringLiteral("host"), context.host},
        {QStringLiteral("run"), context.run},
        {QStringLiteral("version"), textOrNull(context.version)},
        {QStringLiteral("operator"), textOrNull(context.operatorName)},
        {QStringLiteral("job"), textOrNull(context.job)},
        {QStringLiteral("product"), context.jobPath.isEmpty() ? QJsonValue() : QJsonValue(context.product)},
        {QStringLiteral("round"), report.round > 0 ? QJsonValue(report.round) : QJsonValue()},
        {QStringLiteral("port"), report.port},
        {QStringLiteral("device"), textOrNull(report.device)},
        {QStringLiteral("chip"), report.chip},
        {QStringLiteral("command"), report.command},
        {QStringLiteral("file"), textOrNull(context.file)},
        {QStringLiteral("file_sha256"), textOrNull(context.fileSha256)},
        {QStringLiteral("serial"), report.serial ? QJsonValue(report.serial->text) : QJsonValue()},
        {QStringLiteral("serial_value"), report.serial ? serialValueJson(report.serial->value) : QJsonValue()},
        {QStringLiteral("fields"), fieldsJson(report.serial)},
        {QStringLiteral("job"), context.jobPath.isEmpty()
                                    ? QJsonValue()
                                    : QJsonObject{{QStringLiteral("path"), context.jobPath},
                                                  {QStringLiteral("sha256"), context.jobSha256}}},
        {QStringLiteral("result"), resultName(report.result)},
        {QStringLiteral("reason"), textOrNull(report.reason)},
        {QStringLiteral("code"), report.code ? QJsonValue(*report.code) : QJsonValue()},
        {QStringLiteral("message"), report.messages.join(QStringLiteral(" / "))},
        {QStringLiteral("verified"), report.verified && report.result == BoxResult::Ok},
        {QStringLiteral("crc32"),
         report.crc32 ? QJsonValue(QStringLiteral("%1").arg(*report.crc32, 8, 16, QLatin1Char('0'))) : QJsonValue()},
        {QStringLiteral("chip_sha256"), readBack ? QJsonValue(report.sha256) : QJsonValue()},
        {QStringLiteral("seconds"), report.seconds},
    };
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}
