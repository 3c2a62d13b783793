// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/FileSerialAllocator.h"

#include "production/DurableFiles.h"
#include "core/SystemError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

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
    // The loop body runs before the test, so 0 gives "0" and not an empty text. Digits come out
    // lowest first, hence the prepend: 305 yields 5, then 0, then 3.
    do {
        digits.prepend(QChar(u'0' + static_cast<char16_t>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// A file descriptor that closes itself (and so drops its lock).
class Descriptor {
public:
    // Takes over the descriptor. A failed open may be passed in as it is: a negative number is
    // kept, valid() is false and nothing is closed.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Two copies would close the same number twice, and the second close could hit another file
    // opened under it meanwhile, or drop a lock early.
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
    // The links were followed when the run began: one found now was put
    // there since.
    Descriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        // A missing file is no failure: `*number` stays unset and the caller begins at the
        // numbering's start. ELOOP is how O_NOFOLLOW reports a link, so that case gets a problem
        // of its own.
        if (errno == ENOENT)
            return true;
        *error = errno == ELOOP ? ProductionProblem{ProductionProblemKind::StatePlantedLink, {QFile::decodeName(path)}}
                                : systemProblem(systemErrorText());
        return false;
    }
    // The largest 64-bit number has 20 digits, so 64 bytes leave ample room for it and its
    // newline. A read that fills the buffer is taken as something other than a state, never as a
    // number cut off.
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
    // Blank content counts as no number yet, but only when the whole of it was seen: 64 blanks
    // fill the buffer, and more may follow them.
    if (text.isEmpty() && n < static_cast<ssize_t>(sizeof buffer))
        return true;
    // Three tests in a row: the length, then digits only (so "+5" or "1 2" fails), then the
    // conversion, which clears `ok` for a number past 64 bits such as 18446744073709551616.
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
    const QString temporary = statePath + QStringLiteral(".new");
    {
        // The inner block closes the temporary file before it is renamed.
        Descriptor fd(createTemporary(temporary, error));
        if (!fd.valid())
            return false;
        // The content is synced before the rename. Otherwise a crash could leave the new name on
        // an empty file, which readState takes as no number yet, and the numbering would begin
        // again at its start.
        if (!writeWhole(fd.get(), QByteArray::number(static_cast<qulonglong>(number)) + '\n')
            || ::fsync(fd.get()) != 0) {
            *error = systemProblem(systemErrorText());
            ::unlink(QFile::encodeName(temporary).constData());
            return false;
        }
    }
    // The rename swaps the files in one step: whoever opens the state finds the old number or the
    // new one, never half of one. The error text is taken before unlink, which may change errno.
    if (::rename(QFile::encodeName(temporary).constData(), path.constData()) != 0) {
        *error = systemProblem(systemErrorText());
        ::unlink(QFile::encodeName(temporary).constData());
        return false;
    }
    // The new name is on disk only once the folder is synced; without this a power loss could
    // bring the old number back. On failure here the state may already have moved on, which loses
    // numbers but gives none twice.
    if (!syncFolderOf(statePath)) {
        *error = systemProblem(systemErrorText());
        return false;
    }
    return true;
}
} // namespace

FileSerialAllocator::FileSerialAllocator(const QString &statePath, const SerialNumbering &numbering)
    : m_given(statePath), m_state(followedPath(statePath, &m_followProblem)), m_numbering(numbering)
{
}

FileSerialAllocator::~FileSerialAllocator() = default;

// Call it before the first peek or take: until then there is no m_record, and the folder's record
// is neither read nor written.
void FileSerialAllocator::recordIn(const NumberSpace &space, const QString &host, const QString &run,
                                   std::function<QString(std::uint64_t)> text)
{
    m_space = space;
    m_host = host;
    m_run = run;
    m_text = std::move(text);
    // m_space is set whenever m_record is, so code that has tested m_record may use *m_space.
    if (!m_state.isEmpty())
        m_record = std::make_unique<IssuedRecord>(m_state);
}

// Numbers in problems read as the field writes them; without a `text` function they are plain
// decimal.
QString FileSerialAllocator::written(std::uint64_t value) const
{
    return m_text ? m_text(value) : QString::number(value);
}

// Runs the checks of a take but moves nothing on. The locks are dropped on return, so another run
// may take the number before this one does.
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

// The common path of peek and take: lock, read the state, find the next number, check it against
// the log and this run, then the whole range against the folder's record. Only with `write` do the
// state and the record change. A refusal fills `*refusal` and returns nothing.
std::optional<SerialRange> FileSerialAllocator::reserve(int count, bool write, SerialRefusal *refusal)
{
    const auto refuse = [&](const char *reason, ProductionProblem problem) -> std::optional<SerialRange> {
        *refusal = {QLatin1String(reason), std::move(problem)};
        return std::nullopt;
    };
    // The constructor has no way to refuse, so a state name that could not be followed is reported
    // here, at each look or take.
    if (m_state.isEmpty())
        return refuse("serial-state", {ProductionProblemKind::StateUnreadable, {m_given}, m_followProblem});
    // Looked at before the lock file is opened, as that may create a file in the folder.
    if (ProductionProblem open = folderProblem(m_state); !open.isNone())
        return refuse("serial-state", open);
    // The lock sits on a file of its own because writeState replaces the state file: a lock on the
    // old file would not stop a run that opens the new one.
    const QString lockPath = m_state + QStringLiteral(".lock");
    ProductionProblem why;
    // Lives to the end of the function, so each return below, refusals included, drops the lock,
    // and none does so before the state is written.
    Descriptor lock(openOwnFile(lockPath, O_RDWR, &why));
    if (!lock.valid())
        return refuse("serial-state", {ProductionProblemKind::StateCannotLock, {lockPath}, why});
    int locked = 0;
    // flock waits for the other run to finish. A signal can end the wait with EINTR, which is not
    // a refusal, so it is asked again.
    do
        locked = ::flock(lock.get(), LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return refuse("serial-state", {ProductionProblemKind::StateCannotLock, {lockPath, systemErrorText()}});

    // A temporary file planted beside it is refused before any chip, not
    // only when the first number is written.
    if (ProductionProblem planted = plantedTemporary(m_state + QStringLiteral(".new")); !planted.isNone())
        return refuse("serial-state", {ProductionProblemKind::StateCannotWrite, {m_state}, planted});
    const QByteArray path = QFile::encodeName(m_state);
    std::optional<std::uint64_t> stored;
    ProductionProblem error;
    if (!readState(path, &stored, &error))
        return refuse("serial-state", {ProductionProblemKind::StateUnreadable, {m_state}, error});
    // With a start of 100, a stored 40 gives 100, a stored 120 stays 120, and no stored number
    // gives 100.
    const std::uint64_t next = std::max(stored.value_or(m_numbering.start), m_numbering.start);
    if (std::optional<SerialRefusal> behind = behindRecords(next)) {
        *refusal = *behind;
        return std::nullopt;
    }

    // The range is had whole or not at all: a panel of 4 with 3 numbers left is refused, and the
    // state stays as it was.
    const std::optional<SerialTake> taken = takeFrom(next, count, m_numbering);
    if (!taken)
        return refuse("serial-used-up",
                      count == 1 ? ProductionProblem{ProductionProblemKind::StateNoneLeft,
                                                   {written(next), written(m_numbering.last)}}
                                 : ProductionProblem{ProductionProblemKind::StateFewLeft,
                                                   {QString::number(count), written(next),
                                                    written(m_numbering.last)}});
    // The folder's record, locked after the state file (every run locks
    // them in that order), from the look to the record of the take.
    struct Unlock {
        // Null until the record is locked. m_record outlives this call, so its lock would stay
        // held after an early return if nothing dropped it here. Declared after `lock`, this goes
        // first: the record is released before the state.
        IssuedRecord *record;
        ~Unlock()
        {
            if (record)
                record->unlock();
        }
    } unlock{nullptr};
    if (m_record) {
        // A look creates no record: one not there holds nothing.
        if (!m_record->lockAndRead(&error, write))
            return refuse("serial-state", error);
        // Set only after success, as a failed lockAndRead has already dropped its own lock.
        unlock.record = m_record.get();
        if (std::optional<SerialRefusal> met = metInFolder(taken->range)) {
            *refusal = *met;
            return std::nullopt;
        }
    }
    // A peek ends here, after the checks a take goes through, so it refuses what the take would
    // refuse.
    if (!write)
        return taken->range;
    // The state file moves on first: a crash before the record only loses
    // the numbers, since no chip had them.
    if (!writeState(m_state, taken->after, &error))
        return refuse("serial-state", {ProductionProblemKind::StateCannotWrite, {m_state}, error});
    const SerialRange &range = taken->range;
    if (m_record) {
        // The index starts at 0, so the last number of a range of 5 is value(4).
        const IssuedRange taking{m_space->issued,
                                 m_space->field,
                                 {range.first, range.value(range.count - 1), range.step},
                                 m_host,
                                 m_run,
                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                                 QFileInfo(m_state).fileName()};
        // By now the state has moved on. If the record fails, the take is refused and its numbers
        // are lost, not given to a chip.
        if (!m_record->append(taking, &error))
            return refuse("serial-state", error);
    }
    // Reached only when all the writes are done: neither a peek nor a failed take counts as issued
    // by this run.
    issued(range);
    return range;
}

// Needs m_record locked and read, as reserve does just before. It tells apart two cases: the
// state's own earlier numbers, and numbers taken by another field or state file.
std::optional<SerialRefusal> FileSerialAllocator::metInFolder(const SerialRange &taking) const
{
    const std::uint64_t next = taking.first;
    const NumberRun numbers{next, taking.value(taking.count - 1), taking.step};
    const std::optional<MetRange> met = firstMet(m_record->ranges(), *m_space, numbers);
    if (!met)
        return std::nullopt;
    const IssuedRange &range = met->range;
    const auto host = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    const QString stateName = QFileInfo(m_state).fileName();
    // The bare file name is enough to know the state by, since one record serves one folder.
    if (range.space == m_space->issued && range.field == m_space->field && range.where == stateName) {
        // Its own numbers: the state went back. Say the highest.
        std::uint64_t highest = range.numbers.last;
        // Naming the end of the range met would not do: if 100 to 104 is met and 105 to 109 is
        // recorded too, going on from 105 would be refused again, so 110 is named. Ranges that end
        // past the numbering's last number do not raise it.
        for (const IssuedRange &own : m_record->ranges()) {
            if (own.space == range.space && own.field == range.field && own.where == stateName
                && own.numbers.last <= m_numbering.last)
                highest = std::max(highest, own.numbers.last);
        }
        // The next number and the one to go on from are plain decimal, as the state file holds
        // them; the recorded range is written as the field does. Wide keeps the sum right when the
        // highest is the largest 64-bit number.
        return SerialRefusal{QStringLiteral("serial-behind"),
                             ProductionProblem{ProductionProblemKind::StateBehindRecord,
                                               {m_state, QString::number(next), m_record->path(),
                                                written(range.numbers.first), written(range.numbers.last),
                                                host(range.host), range.when, decimalText(Wide{highest} + 1)}}};
    }
    return SerialRefusal{QStringLiteral("serial-behind"),
                         ProductionProblem{ProductionProblemKind::NumbersMetIssued,
                                           {m_space->field, written(next), written(met->shared),
                                            written(range.numbers.first), written(range.numbers.last), range.field,
                                            host(range.host), host(range.run), range.when,
                                            m_record->path()}}};
}

std::optional<SerialRefusal> FileSerialAllocator::behindRecords(std::uint64_t next) const
{
    SerialRefusal refusal;
    std::optional<SerialRecord> logged;
    // Looks at all the numbers the field could still give, not only the next one. When `next` is
    // already past the last number, max keeps the run from ending before it begins. A false return
    // has filled `refusal`.
    if (!recordedMet({next, std::max(next, m_numbering.last), m_numbering.step}, &logged, &refusal))
        return refusal;
    const std::optional<std::uint64_t> mine = highestIssued();
    const auto above = [](std::uint64_t value) { return decimalText(Wide{value} + 1); };
    // This run's own numbers first: they say the file changed under it.
    if (mine && next <= *mine && (!logged || *mine >= logged->highest))
        return SerialRefusal{QStringLiteral("serial-behind"),
                             ProductionProblem{ProductionProblemKind::StateBehindRun,
                                               {m_state, QString::number(next), QString::number(*mine), above(*mine)}}};
    if (logged && logged->own)
        return SerialRefusal{QStringLiteral("serial-behind"),
                             ProductionProblem{ProductionProblemKind::StateBehindLog,
                                               {m_state, QString::number(next), logged->where,
                                                QString::number(logged->highest), above(logged->highest)}}};
    if (logged)
        return SerialRefusal{QStringLiteral("serial-behind"),
                             ProductionProblem{ProductionProblemKind::StateLogMet,
                                               {m_space ? m_space->field : QFileInfo(m_state).fileName(),
                                                written(next), written(logged->value), logged->where, logged->field,
                                                written(logged->highest + 1)}}};
    return std::nullopt;
}

// Reads the state without its lock, and creates no file. Nothing is returned when the state or the
// record cannot be read, so that "unknown" is not mistaken for "no others".
std::optional<CounterSurvey> FileSerialAllocator::survey()
{
    std::optional<std::uint64_t> stored;
    ProductionProblem error;
    if (m_state.isEmpty() || !readState(QFile::encodeName(m_state), &stored, &error))
        return std::nullopt;
    CounterSurvey survey;
    // An empty state file counts as not started, the same as a missing one.
    survey.started = stored.has_value();
    if (!m_record)
        return survey;
    if (!m_record->lockAndRead(&error, false))
        return std::nullopt;
    const QString stateName = QFileInfo(m_state).fileName();
    const NumberRun window = surveyWindow(*m_space, m_numbering.start, m_numbering.last);
    for (const IssuedRange &range : m_record->ranges()) {
        // Others are ranges that overlap the window at either end: for a window of 100 to 199, 190
        // to 210 counts and 200 to 210 does not.
        const bool own = range.space == m_space->issued && range.field == m_space->field && range.where == stateName;
        // Another field of the job (a second network port's addresses) is
        // the job's own too.
        if (own || range.numbers.last < window.first || range.numbers.first > window.last
            || !recordedAgainst(*m_space, range.space) || m_space->companions.contains(range.field))
            continue;
        const QString name = QStringLiteral("%1 (%2)").arg(range.field, range.where);
        if (!survey.others.contains(name))
            survey.others << name;
    }
    // The loop above has no return, so this is the one place that must drop the lock; other runs
    // on the folder would wait on it otherwise.
    m_record->unlock();
    return survey;
}
