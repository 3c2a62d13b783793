// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/FileSerialAllocator.h"

#include "production/DurableFiles.h"
#include "core/SystemError.h"

#include <QFile>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
using Wide = unsigned __int128;

// The decimal digits of a number that may be 2^64.
QString decimalText(Wide value)
{
    QString digits;
    do {
        digits.prepend(QChar(u'0' + static_cast<char16_t>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// A file descriptor that closes itself (and so drops its lock).
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The state file's number; nothing in `*number` for an empty or missing
// file. False when it cannot be read or holds something else.
bool readState(const QByteArray &path, std::optional<std::uint64_t> *number, ProductionProblem *error)
{
    Descriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT)
            return true;
        *error = systemProblem(systemErrorText());
        return false;
    }
    char buffer[64];
    ssize_t n = 0;
    do
        n = ::read(fd.get(), buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        *error = systemProblem(systemErrorText());
        return false;
    }
    const QByteArray text = QByteArray(buffer, static_cast<qsizetype>(n)).trimmed();
    if (text.isEmpty() && n < static_cast<ssize_t>(sizeof buffer))
        return true;
    bool ok = n < static_cast<ssize_t>(sizeof buffer) && !text.isEmpty();
    for (char c : text)
        ok = ok && c >= '0' && c <= '9';
    const std::uint64_t value = ok ? text.toULongLong(&ok, 10) : 0;
    if (!ok) {
        *error = {ProductionProblemKind::StateNotANumber};
        return false;
    }
    *number = value;
    return true;
}

// Replaces the state file with `number`, durably: a temporary file beside
// it, synced, renamed over it, and the folder synced.
bool writeState(const QString &statePath, std::uint64_t number, ProductionProblem *error)
{
    const QByteArray path = QFile::encodeName(statePath);
    const QByteArray temporary = path + ".new";
    {
        Descriptor fd(::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd.valid() || !writeWhole(fd.get(), QByteArray::number(static_cast<qulonglong>(number)) + '\n')
            || ::fsync(fd.get()) != 0) {
            *error = systemProblem(systemErrorText());
            ::unlink(temporary.constData());
            return false;
        }
    }
    if (::rename(temporary.constData(), path.constData()) != 0) {
        *error = systemProblem(systemErrorText());
        ::unlink(temporary.constData());
        return false;
    }
    if (!syncFolderOf(statePath)) {
        *error = systemProblem(systemErrorText());
        return false;
    }
    return true;
}
} // namespace

FileSerialAllocator::FileSerialAllocator(const QString &statePath, const SerialNumbering &numbering)
    : m_state(statePath), m_numbering(numbering)
{
}

std::optional<std::uint64_t> FileSerialAllocator::peek(int count, SerialRefusal *refusal)
{
    const std::optional<SerialRange> range = reserve(count, false, refusal);
    if (!range)
        return std::nullopt;
    return range->first;
}

std::optional<SerialRange> FileSerialAllocator::take(int count, SerialRefusal *refusal)
{
    return reserve(count, true, refusal);
}

std::optional<SerialRange> FileSerialAllocator::reserve(int count, bool write, SerialRefusal *refusal)
{
    const auto refuse = [&](const char *reason, ProductionProblem problem) -> std::optional<SerialRange> {
        *refusal = {QLatin1String(reason), std::move(problem)};
        return std::nullopt;
    };
    const QByteArray path = QFile::encodeName(m_state);
    const QByteArray lockPath = path + ".lock";
    Descriptor lock(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock.valid())
        return refuse("serial-state",
                      {ProductionProblemKind::StateCannotLock, {QFile::decodeName(lockPath), systemErrorText()}});
    int locked = 0;
    do
        locked = ::flock(lock.get(), LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return refuse("serial-state",
                      {ProductionProblemKind::StateCannotLock, {QFile::decodeName(lockPath), systemErrorText()}});

    std::optional<std::uint64_t> stored;
    ProductionProblem error;
    if (!readState(path, &stored, &error))
        return refuse("serial-state", {ProductionProblemKind::StateUnreadable, {m_state}, error});
    const std::uint64_t next = std::max(stored.value_or(m_numbering.start), m_numbering.start);
    if (std::optional<SerialRefusal> behind = behindRecords(next)) {
        *refusal = *behind;
        return std::nullopt;
    }

    const std::optional<SerialTake> taken = takeFrom(next, count, m_numbering);
    if (!taken)
        return refuse("serial-used-up",
                      count == 1 ? ProductionProblem{ProductionProblemKind::StateNoneLeft,
                                                   {QString::number(next), QString::number(m_numbering.last)}}
                                 : ProductionProblem{ProductionProblemKind::StateFewLeft,
                                                   {QString::number(count), QString::number(next),
                                                    QString::number(m_numbering.last)}});
    if (write && !writeState(m_state, taken->after, &error))
        return refuse("serial-state", {ProductionProblemKind::StateCannotWrite, {m_state}, error});
    if (write)
        issued(taken->range);
    return taken->range;
}

std::optional<SerialRefusal> FileSerialAllocator::behindRecords(std::uint64_t next) const
{
    SerialRefusal refusal;
    std::optional<SerialRecord> logged;
    if (!recordedHighest(&logged, &refusal))
        return refusal;
    const std::optional<std::uint64_t> mine = highestIssued();
    const auto above = [](std::uint64_t value) { return decimalText(Wide{value} + 1); };
    // This run's own numbers first: they say the file changed under it.
    if (mine && next <= *mine && (!logged || *mine >= logged->value))
        return SerialRefusal{QStringLiteral("serial-behind"),
                             ProductionProblem{ProductionProblemKind::StateBehindRun,
                                               {m_state, QString::number(next), QString::number(*mine), above(*mine)}}};
    if (logged && next <= logged->value)
        return SerialRefusal{QStringLiteral("serial-behind"),
                             ProductionProblem{ProductionProblemKind::StateBehindLog,
                                               {m_state, QString::number(next), logged->where,
                                                QString::number(logged->value), above(logged->value)}}};
    return std::nullopt;
}
