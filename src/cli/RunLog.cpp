/*
 * Turns a box's report into one line of compact JSON and adds it to a file that several processes
 * may write to. open() gets the descriptor and cuts an unterminated last line; append() writes and
 * syncs one line, and both hold the file lock while they work. runLogLine builds the text without
 * touching the file, so a caller makes the line first and hands it to append(). The descriptor and
 * path kept by open() are what append() works with, so open() must have succeeded before.
 */
#include "cli/RunLog.h"

#include "cli/JsonOutput.h"
#include "core/SystemError.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
        // A signal can break the wait for another holder with EINTR; the loop then asks again
        // instead of going on without the lock.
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

// Cuts a last line that has no line end off a regular file.
bool dropTornLine(int fd, QString *error)
{
    struct stat info {};
    // Only a regular file with bytes in it can have a torn line to cut; a pipe or a terminal has
    // no size to cut back to.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return true;
    off_t end = info.st_size;
    char c = 0;
    if (::pread(fd, &c, 1, end - 1) != 1) {
        *error = systemErrorText();
        return false;
    }
    if (c == '\n')
        return true;
    // Back to the last line end (or the start of the file).
    constexpr off_t kChunk = 4096;
    char buffer[kChunk];
    // Walks back in chunks, since a torn line may be longer than one. Example: 10000 bytes with
    // the last line end at offset 5000. The first pass reads 5904 to 9999 and finds none; the
    // second starts at 1808, finds it at buffer[3192] and cuts the file to 1808 + 3192 + 1 = 5001
    // bytes, keeping the line end.
    while (end > 0) {
        const off_t from = std::max<off_t>(0, end - kChunk);
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(end - from), from);
        if (n != end - from) {
            *error = systemErrorText();
            return false;
        }
        for (ssize_t i = n - 1; i >= 0; --i) {
            if (buffer[i] == '\n')
                return ::ftruncate(fd, from + i + 1) == 0 || (*error = systemErrorText(), false);
        }
        end = from;
    }
    // No line end anywhere: the whole file is one torn line, so nothing of it stays.
    return ::ftruncate(fd, 0) == 0 || (*error = systemErrorText(), false);
}

} // namespace

QJsonValue serialValueJson(std::uint64_t value)
{
    // 9007199254740992 still goes out as a number; one more becomes a string, as a double would
    // round it. The limit also keeps the cast to qint64 from overflowing.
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

bool RunLog::open(const QString &path, QString *error)
{
    m_path = path;
    // Reading is needed as well as writing, because dropTornLine looks at the file's end. O_APPEND
    // puts each write at the end as it is then, also after another run has added lines.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        *error = QStringLiteral("cannot open the log %1: %2").arg(path, systemErrorText());
        return false;
    }
    // Taken before the look at the last line: without it, a line another run is just writing could
    // pass for a torn one and be cut.
    Locked lock(m_fd);
    QString why;
    if (!dropTornLine(m_fd, &why)) {
        *error = QStringLiteral("cannot mend the log %1: %2").arg(path, why);
        return false;
    }
    return true;
}

bool RunLog::append(const QByteArray &line, QString *error)
{
    const QByteArray whole = line + '\n';
    Locked lock(m_fd);
    ssize_t written = 0;
    // Repeats only when the signal came before a byte was written. A short count is not continued
    // but treated as a failure below.
    do
        written = ::write(m_fd, whole.constData(), static_cast<std::size_t>(whole.size()));
    while (written < 0 && errno == EINTR);
    if (written != whole.size()) {
        // A line cut short (a full disk) must not stay: the next open would
        // cut it, and this run's next line would follow it on its line.
        *error = QStringLiteral("cannot write to the log %1: %2")
                     .arg(m_path, written < 0 ? systemErrorText() : QStringLiteral("the disk took only part of a line"));
        // The lock is still held, so the unterminated end found here is this call's own piece. If
        // the cut fails too, its error text replaces the one above.
        if (written > 0)
            dropTornLine(m_fd, error);
        return false;
    }
    // A pipe or a terminal cannot be synced and needs not be.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        *error = QStringLiteral("cannot sync the log %1: %2").arg(m_path, systemErrorText());
        return false;
    }
    return true;
}

namespace {
// Every field written into the chip: name, format, address, text, value.
QJsonArray fieldsJson(const std::optional<ChipSerial> &serial)
{
    // Without a serial the array is empty, not null, so a reader can loop over it unchecked.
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
    // Each key is present in each line; what does not apply is null, such as a round of 0.
    // QJsonObject sorts its keys, so the order here does not show in the output. The checksum is
    // padded to eight digits: 0x1A2B gives "00001a2b".
    QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("host"), context.host},
        {QStringLiteral("run"), context.run},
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
        {QStringLiteral("crc32"),
         report.crc32 ? QJsonValue(QStringLiteral("%1").arg(*report.crc32, 8, 16, QLatin1Char('0'))) : QJsonValue()},
        {QStringLiteral("seconds"), report.seconds},
    };
    // Compact form has no line breaks, and those inside strings are escaped, so the result stays
    // one line as append() needs.
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}
