// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/PgSerialSpace.h"

#include "production/PgSchema.h"

#include <QThread>

#include <algorithm>

namespace {


QString number(std::uint64_t value)
{
    return QString::number(static_cast<qulonglong>(value));
}

std::optional<std::uint64_t> numberOf(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

} // namespace

PgSerialSpace::PgSerialSpace(QString uri, QString host, QString run)
    : m_uri(std::move(uri)), m_host(std::move(host)), m_run(std::move(run))
{
}

bool PgSerialSpace::open(SerialRefusal *refusal)
{
    ProductionProblem reason;
    if (!openLineDatabase(m_connection, m_uri, &reason)) {
        *refusal = {QStringLiteral("serial-state"),
                    {ProductionProblemKind::DatabaseCannotUse, {PgConnection::shownUri(m_uri)}, reason}};
        return false;
    }
    m_opened = true;
    return true;
}

bool PgSerialSpace::ready(SerialRefusal *refusal)
{
    if (!m_opened)
        return open(refusal);
    if (m_connection.connected())
        return true;
    *refusal = {QStringLiteral("serial-state"),
                {ProductionProblemKind::DatabaseConnectionLost, {PgConnection::shownUri(m_uri)}}};
    return false;
}

std::optional<std::vector<std::uint64_t>> PgSerialSpace::peek(const std::vector<SerialRequest> &requests,
                                                              SerialRefusal *refusal)
{
    const auto ranges = reserve(requests, false, refusal);
    if (!ranges)
        return std::nullopt;
    std::vector<std::uint64_t> firsts;
    for (const SerialRange &range : *ranges)
        firsts.push_back(range.first);
    return firsts;
}

std::optional<std::vector<SerialRange>> PgSerialSpace::reserve(const std::vector<SerialRequest> &requests, bool write,
                                                               SerialRefusal *refusal)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point since = Clock::now();
    const auto away = [&](const QString &why) -> std::optional<std::vector<SerialRange>> {
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since);
        *refusal = {QStringLiteral("serial-state"),
                    {ProductionProblemKind::DatabaseAwayTaking,
                     {PgConnection::shownUri(m_uri), QString::number(waited.count())},
                     systemProblem(why)}};
        return std::nullopt;
    };
    for (;;) {
        std::optional<std::vector<SerialRange>> ranges = reserveOnce(requests, write, refusal);
        if (ranges || !m_opened || m_connection.connected())
            return ranges;
        // The server went away: a new connection, and the whole take again.
        QString why = refusal->problem.values.value(1);
        if (m_wait.over(since))
            return away(why);
        while (!m_connection.reconnect(&why)) {
            if (m_wait.over(since))
                return away(why);
            QThread::msleep(250);
        }
    }
}

std::optional<std::vector<SerialRange>> PgSerialSpace::reserveOnce(const std::vector<SerialRequest> &requests,
                                                                   bool write, SerialRefusal *refusal)
{
    if (!ready(refusal))
        return std::nullopt;
    QString error;
    const auto failed = [&](const char *reason, ProductionProblem problem) -> std::optional<std::vector<SerialRange>> {
        QString ignored;
        if (m_connection.connected())
            m_connection.run("ROLLBACK", {}, &ignored);
        *refusal = {QLatin1String(reason), std::move(problem)};
        return std::nullopt;
    };
    const auto lost = [&] {
        return failed("serial-state", ProductionProblem{ProductionProblemKind::DatabaseDidNotTake,
                                                            {PgConnection::shownUri(m_uri), error}});
    };
    // A take locks each counter's row, so that what it reads of the ranges
    // issued is what the last holder of the lock committed; a look locks
    // nothing and reads the counters and the ranges in one snapshot, so
    // that a take by another PC in between cannot look like a counter
    // that went back.
    if (!m_connection.run(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, &error))
        return lost();
    std::vector<SerialRange> ranges;
    for (const SerialRequest &request : requests) {
        const QString start = number(request.numbering.start);
        if (write && !m_connection.run("INSERT INTO zazovod_counters (space, next) VALUES ($1, $2) "
                                       "ON CONFLICT (space) DO NOTHING",
                                       {request.field, start}, &error))
            return lost();
        const auto counter = m_connection.run(write ? "SELECT next FROM zazovod_counters WHERE space = $1 FOR UPDATE"
                                                    : "SELECT next FROM zazovod_counters WHERE space = $1",
                                              {request.field}, &error);
        const auto issued = counter ? m_connection.run("SELECT max(last_value) FROM zazovod_issued WHERE space = $1",
                                                       {request.field}, &error)
                                    : std::nullopt;
        if (!issued)
            return lost();
        const std::optional<std::uint64_t> stored =
            counter->rows.isEmpty() ? std::nullopt : numberOf(counter->rows.front().value(0));
        // The highest number issued for the field, by any PC or by this run.
        bool anyIssued = false;
        std::uint64_t highest = 0;
        const auto saw = [&](std::uint64_t value) {
            highest = anyIssued ? std::max(highest, value) : value;
            anyIssued = true;
        };
        if (!issued->rows.isEmpty() && !issued->rows.front().value(0).isNull()) {
            if (const std::optional<std::uint64_t> value = numberOf(issued->rows.front().value(0)))
                saw(*value);
        }
        for (const auto &[field, taken] : m_highestTaken) {
            if (field == request.field)
                saw(taken);
        }
        // A counter that went back (or went missing) below what was issued
        // is refused; a START above the highest issued continues from there.
        const std::uint64_t next = std::max(stored.value_or(request.numbering.start), request.numbering.start);
        if (anyIssued && next <= highest)
            return failed("serial-behind",
                          ProductionProblem{ProductionProblemKind::DatabaseBehind,
                                            {request.field, number(next), number(highest)}});
        const std::optional<SerialTake> taken = takeFrom(next, request.count, request.numbering);
        if (!taken)
            return failed("serial-used-up",
                          ProductionProblem{ProductionProblemKind::DatabaseUsedUp,
                                            {QString::number(request.count), request.field, number(next),
                                             number(request.numbering.last)}});
        const SerialRange &range = taken->range;
        if (write
            && (!m_connection.run("UPDATE zazovod_counters SET next = $2, changed_at = now() WHERE space = $1",
                                  {request.field, number(taken->after)}, &error)
                || !m_connection.run("INSERT INTO zazovod_issued "
                                     "(space, field, first_value, last_value, step, host, run) "
                                     "VALUES ($1, $1, $2, $3, $4, $5, $6)",
                                     {request.field, number(next), number(range.value(range.count - 1)),
                                      number(request.numbering.step), m_host, m_run},
                                     &error)))
            return lost();
        ranges.push_back(range);
    }
    if (!m_connection.run(write ? "COMMIT" : "ROLLBACK", {}, &error))
        return lost();
    if (write) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::uint64_t last = ranges[i].value(ranges[i].count - 1);
            auto known = std::find_if(m_highestTaken.begin(), m_highestTaken.end(),
                                      [&](const auto &entry) { return entry.first == requests[i].field; });
            if (known == m_highestTaken.end())
                m_highestTaken.emplace_back(requests[i].field, last);
            else
                known->second = std::max(known->second, last);
        }
    }
    return ranges;
}

PgSerialAllocator::PgSerialAllocator(PgSerialSpace &space, QString field, const SerialNumbering &numbering)
    : m_space(space), m_field(std::move(field)), m_numbering(numbering)
{
}

std::optional<std::uint64_t> PgSerialAllocator::peek(int count, SerialRefusal *refusal)
{
    const auto firsts = m_space.peek({{m_field, m_numbering, count}}, refusal);
    return firsts ? std::optional<std::uint64_t>(firsts->front()) : std::nullopt;
}

std::optional<SerialRange> PgSerialAllocator::take(int count, SerialRefusal *refusal)
{
    const auto ranges = m_space.takeTogether({{m_field, m_numbering, count}}, refusal);
    return ranges ? std::optional<SerialRange>(ranges->front()) : std::nullopt;
}

std::optional<std::vector<SerialRange>> PgSerialSpace::takeTogether(const std::vector<SerialRequest> &requests,
                                                                    SerialRefusal *refusal)
{
    return reserve(requests, true, refusal);
}
