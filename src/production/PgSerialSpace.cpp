// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/PgSerialSpace.h"

#include "production/PgSchema.h"

#include <QThread>

#include <algorithm>

namespace {

// A value the database may not have (a host or run not said).
QString textOrDash(const QString &text)
{
    // The dash is only for what a refusal shows; the INSERT into zazovod_issued writes m_host and
    // m_run as they are.
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString number(std::uint64_t value)
{
    return QString::number(static_cast<qulonglong>(value));
}

// Text that is empty, no decimal number or too large for 64 bits gives nothing rather than 0, so
// that it cannot pass for a counter that stands at 0.
std::optional<std::uint64_t> numberOf(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

} // namespace

// Nothing connects here: the first take, peek or survey does, through ready(), so a database that
// cannot be used shows up there and not at construction.
PgSerialSpace::PgSerialSpace(QString uri, QString host, QString run)
    : m_uri(std::move(uri)), m_host(std::move(host)), m_run(std::move(run))
{
}

// A failure leaves m_opened false, so the next call tries a full open again, with the check of the
// tables. The reason found there travels as the cause inside DatabaseCannotUse.
bool PgSerialSpace::open(SerialRefusal *refusal)
{
    ProductionProblem reason;
    if (!openLineDatabase(m_connection, m_uri, &reason)) {
        *refusal = {QStringLiteral("serial-state"),
                    {ProductionProblemKind::DatabaseCannotUse, {PgConnection::shownUri(m_uri)}, reason}};
        return false;
    }
    // Stays true for the life of the object, also when the connection is lost later. reserve()
    // uses it to tell a database that was never usable, which is refused at once, from one that
    // went away, which is waited for.
    m_opened = true;
    return true;
}

// Opens on first use, so callers need not call open() themselves. Once opened it never reconnects:
// it reports the loss, and reserve() decides whether to wait and reconnect.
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
    // A look goes through the same steps as a take, so it meets the same refusals: counter behind,
    // numbers used up, range already issued. It holds nothing for the caller: another PC may take
    // these numbers before the take follows.
    const auto ranges = reserve(requests, false, refusal);
    if (!ranges)
        return std::nullopt;
    std::vector<std::uint64_t> firsts;
    for (const SerialRange &range : *ranges)
        firsts.push_back(range.first);
    return firsts;
}

bool PgSerialSpace::readCounter(const SerialRequest &request, bool write, std::optional<std::uint64_t> *stored,
                                QString *error)
{
    const QString key = request.spaceOrPlain().counter;
    // FOR UPDATE can lock only a row that exists. Without this insert, two PCs taking a field's
    // first numbers would both find no row and both begin at START. A counter already there keeps
    // its value, and a refused take rolls the new row back with the rest.
    if (write && !m_connection.run("INSERT INTO zazovod_counters (space, next) VALUES ($1, $2) "
                                   "ON CONFLICT (space) DO NOTHING",
                                   {key, number(request.numbering.start)}, error))
        return false;
    // The row lock lasts until the transaction ends, so another PC's take on this counter waits
    // here and then reads the value this one committed. A look must not ask for it: its
    // transaction is read-only.
    const auto counter = m_connection.run(write ? "SELECT next FROM zazovod_counters WHERE space = $1 FOR UPDATE"
                                                : "SELECT next FROM zazovod_counters WHERE space = $1",
                                          {key}, error);
    // False means that the query failed. A counter with no row is no failure: it returns true with
    // `stored` empty, and the callers take that as not started.
    if (!counter)
        return false;
    *stored = counter->rows.isEmpty() ? std::nullopt : numberOf(counter->rows.front().value(0));
    return true;
}

std::optional<std::vector<IssuedRange>> PgSerialSpace::issuedAhead(const NumberSpace &space, const NumberRun &rest,
                                                                   QString *error)
{
    // The spaces to look in: every MAC address's, or the product's fields
    // (each has a counter), so that each is read through its index.
    QStringList spaces{space.issued};
    if (!space.mac) {
        const QString prefix = issuedSpaceOf(false, space.product, QString());
        // The prefix is compared with substr and not with LIKE, so that a % or _ in a product's
        // name counts as that character and not as a wildcard.
        const auto counters = m_connection.run("SELECT space FROM zazovod_counters WHERE substr(space, 1, length($1)) = $1",
                                               {prefix}, error);
        if (!counters)
            return std::nullopt;
        for (const QStringList &row : counters->rows) {
            // The request's own space is in the list from the start, so it is skipped here; its
            // ranges would otherwise be read twice.
            if (row.value(0) != space.issued && recordedAgainst(space, row.value(0)))
                spaces << row.value(0);
        }
    }
    std::vector<IssuedRange> ranges;
    for (const QString &one : spaces) {
        // Both ends are inclusive: for 100 to 109, an issued range 90 to 100 is returned and 110
        // to 120 is not. Only the bounds are compared, so a range with another step may come back
        // without sharing a number; the caller has to look at the steps.
        const auto rows = m_connection.run(
            "SELECT field, first_value, last_value, step, host, run, "
            "to_char(issued_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') FROM zazovod_issued "
            "WHERE space = $1 AND last_value >= $2 AND first_value <= $3 ORDER BY first_value",
            {one, number(rest.first), number(rest.last)}, error);
        if (!rows)
            return std::nullopt;
        for (const QStringList &row : rows->rows) {
            const auto first = numberOf(row.value(1));
            const auto last = numberOf(row.value(2));
            const auto step = numberOf(row.value(3));
            if (first && last && step)
                ranges.push_back({one, row.value(0), {*first, *last, *step}, row.value(4), row.value(5), row.value(6),
                                  PgConnection::shownUri(m_uri)});
        }
    }
    return ranges;
}

// Runs reserveOnce() until it gives ranges, a refusal that stands, or the patience ends. The time
// counts from the start of the call and not from the latest loss, so a server that keeps coming
// and going cannot stretch the wait.
std::optional<std::vector<SerialRange>> PgSerialSpace::reserve(const std::vector<SerialRequest> &requests, bool write,
                                                               SerialRefusal *refusal)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point since = Clock::now();
    const auto away = [&](const QString &why) -> std::optional<std::vector<SerialRange>> {
        // Whole seconds, cut off and not rounded: 2.9 seconds are reported as 2.
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since);
        *refusal = {QStringLiteral("serial-state"),
                    {ProductionProblemKind::DatabaseAwayTaking,
                     {PgConnection::shownUri(m_uri), QString::number(waited.count())},
                     systemProblem(why)}};
        return std::nullopt;
    };
    for (;;) {
        std::optional<std::vector<SerialRange>> ranges = reserveOnce(requests, write, refusal);
        // With the connection still up, a refusal is an answer about the numbers or from the
        // server, and trying again is not what it calls for. Only a loss after a successful open
        // goes on to the wait below.
        if (ranges || !m_opened || m_connection.connected())
            return ranges;
        // The server went away: a new connection, and the whole take again.
        QString why = refusal->problem.values.value(1);
        // `why` holds the server's text from DatabaseDidNotTake. DatabaseConnectionLost has only
        // one value, so there it begins empty until a failed reconnect fills it.
        if (m_wait.over(since))
            return away(why);
        while (!m_connection.reconnect(&why)) {
            if (m_wait.over(since))
                return away(why);
            // The pause blocks the calling thread; it keeps the loop from hammering a server that
            // is just starting.
            QThread::msleep(250);
        }
    }
}

// One attempt in one transaction: locks, then counters, then the checks of each request, then the
// writes, then COMMIT. Each refusal on the way leaves through failed(), so no request's numbers
// are kept when another's are refused.
std::optional<std::vector<SerialRange>> PgSerialSpace::reserveOnce(const std::vector<SerialRequest> &requests,
                                                                   bool write, SerialRefusal *refusal)
{
    if (!ready(refusal))
        return std::nullopt;
    QString error;
    // Ends the open transaction so that the connection can begin a new one. The ROLLBACK's own
    // error goes to `ignored`, which keeps the first error as the one reported. With the
    // connection gone there is nothing to send: the server drops an uncommitted transaction
    // itself.
    const auto failed = [&](const char *reason, ProductionProblem problem) -> std::optional<std::vector<SerialRange>> {
        QString ignored;
        if (m_connection.connected())
            m_connection.run("ROLLBACK", {}, &ignored);
        *refusal = {QLatin1String(reason), std::move(problem)};
        return std::nullopt;
    };
    // Reads `error` when it is called, so it must follow directly on the call that failed.
    const auto lost = [&] {
        return failed("serial-state", ProductionProblem{ProductionProblemKind::DatabaseDidNotTake,
                                                            {PgConnection::shownUri(m_uri), error}});
    };
    // A take locks what it reads: every MAC address's space when it takes
    // one, the product's numbers when it takes a serial number (a renamed
    // field's ranges are the product's too), each counter's row; always in
    // that order, so that two PCs never wait for each other. What it then
    // reads of the ranges issued is what the last holder of the lock
    // committed. A look locks nothing and reads the counters and the
    // ranges in one snapshot, so that a take by another PC in between
    // cannot look like a counter that went back.
    if (!m_connection.run(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, &error))
        return lost();
    // spaces, stored and ranges share the index of requests: entry i in each belongs to request i.
    std::vector<NumberSpace> spaces;
    spaces.reserve(requests.size());
    for (const SerialRequest &request : requests)
        spaces.push_back(request.spaceOrPlain());
    if (write) {
        QStringList products;
        bool anyMac = false;
        for (const NumberSpace &space : spaces) {
            anyMac = anyMac || space.mac;
            if (!space.mac && !products.contains(space.product))
                products << space.product;
        }
        // Sorted so that each PC locks in the same order: one job listing B, A and another listing
        // A, B both lock A first. Unsorted, each could hold the lock the other waits for.
        products.sort();
        if (anyMac && !m_connection.run("SELECT pg_advisory_xact_lock(7301732, 0)", {}, &error))
            return lost();
        for (const QString &product : products) {
            // These locks belong to the transaction, so COMMIT or ROLLBACK frees them and no
            // unlock call is needed. Two products whose names hash alike merely wait for each
            // other.
            if (!m_connection.run("SELECT pg_advisory_xact_lock(7301733, hashtext($1))", {product}, &error))
                return lost();
        }
    }
    // Indices are sorted instead of the requests, so the rows are locked in counter order while
    // the results keep the caller's order. With counters "b", "a" this becomes 1, 0: stored[1] is
    // filled first, yet ranges[0] is still that of "b".
    std::vector<std::size_t> byCounter(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        byCounter[i] = i;
    std::sort(byCounter.begin(), byCounter.end(),
              [&](std::size_t a, std::size_t b) { return spaces[a].counter < spaces[b].counter; });
    std::vector<std::optional<std::uint64_t>> stored(requests.size());
    for (std::size_t i : byCounter) {
        if (!readCounter(requests[i], write, &stored[i], &error))
            return lost();
    }
    std::vector<SerialRange> ranges;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const SerialRequest &request = requests[i];
        const NumberSpace &space = spaces[i];
        // A counter that went back (or went missing) is refused; a START
        // above it goes on from there.
        const std::uint64_t next = std::max(stored[i].value_or(request.numbering.start), request.numbering.start);
        // Catches a counter set back below what this object has taken, even if the issued records
        // went back with it. With 120 as the highest taken, a next of 120 is refused and 121
        // passes.
        for (const auto &[counter, taken] : m_highestTaken) {
            if (counter == space.counter && next <= taken)
                return failed("serial-behind", ProductionProblem{ProductionProblemKind::DatabaseBehind,
                                                                 {request.field, request.written(next),
                                                                  request.written(taken)}});
        }
        // Checked before the lookup of issued ranges, which needs the last number of the take.
        const std::optional<SerialTake> taken = takeFrom(next, request.count, request.numbering);
        if (!taken)
            return failed("serial-used-up",
                          request.count == 1
                              ? ProductionProblem{ProductionProblemKind::StateNoneLeft,
                                                  {request.written(next), request.written(request.numbering.last)}}
                              : ProductionProblem{ProductionProblemKind::DatabaseUsedUp,
                                                  {QString::number(request.count), request.field, request.written(next),
                                                   request.written(request.numbering.last)}});
        // Every number issued is in a range recorded in the same
        // transaction: the numbers to take must meet none of its space.
        const NumberRun taking{next, taken->range.value(taken->range.count - 1), request.numbering.step};
        // In a take this runs under the locks from above, so no other take can add a range to
        // these spaces between this check and the INSERT.
        const auto ahead = issuedAhead(space, taking, &error);
        if (!ahead)
            return lost();
        // The steps decide here: 1, 3, 5 issued and 2, 4 wanted overlap in their bounds but share
        // no number.
        if (const std::optional<MetRange> met = firstMet(*ahead, space, taking)) {
            const IssuedRange &range = met->range;
            if (range.space == space.issued && range.field == request.field) {
                // Its own numbers: say the highest, above which it may go on.
                const auto highest = m_connection.run(
                    "SELECT max(last_value) FROM zazovod_issued WHERE space = $1 AND field = $2",
                    {space.issued, request.field}, &error);
                // max() returns one row even when nothing matches, so an empty result counts as a
                // failure of the database.
                if (!highest || highest->rows.isEmpty())
                    return lost();
                // The range just met is the floor, so the number named is never below it, even if
                // the query's value cannot be read.
                const std::uint64_t above = std::max(range.numbers.last,
                                                     numberOf(highest->rows.front().value(0)).value_or(0));
                return failed("serial-behind", ProductionProblem{ProductionProblemKind::DatabaseBehind,
                                                                 {request.field, request.written(next),
                                                                  request.written(above)}});
            }
            return failed("serial-behind",
                          ProductionProblem{ProductionProblemKind::NumbersMetIssued,
                                            {request.field, request.written(next), request.written(met->shared),
                                             request.written(range.numbers.first), request.written(range.numbers.last),
                                             range.field, textOrDash(range.host), textOrDash(range.run), range.when,
                                             range.where}});
        }
        const SerialRange &range = taken->range;
        // A look skips both statements. The UPDATE relies on the row readCounter() made sure of,
        // and the record goes in with the new counter value, so neither can be committed without
        // the other.
        if (write
            && (!m_connection.run("UPDATE zazovod_counters SET next = $2, changed_at = now() WHERE space = $1",
                                  {space.counter, number(taken->after)}, &error)
                || !m_connection.run("INSERT INTO zazovod_issued (space, field, first_value, last_value, step, host, run) "
                                     "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                                     {space.issued, request.field, number(next), number(range.value(range.count - 1)),
                                      number(request.numbering.step), m_host, m_run},
                                     &error)))
            return lost();
        ranges.push_back(range);
    }
    // A failed COMMIT leaves m_highestTaken as it was. If the connection is gone too, reserve()
    // takes again from whatever the counter's row then says.
    if (!m_connection.run(write ? "COMMIT" : "ROLLBACK", {}, &error))
        return lost();
    if (write) {
        // Only after the COMMIT: remembering numbers of a take that was rolled back would make the
        // next, rightful take look like a counter gone back.
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::uint64_t last = ranges[i].value(ranges[i].count - 1);
            auto known = std::find_if(m_highestTaken.begin(), m_highestTaken.end(),
                                      [&](const auto &entry) { return entry.first == spaces[i].counter; });
            if (known == m_highestTaken.end())
                m_highestTaken.emplace_back(spaces[i].counter, last);
            else
                known->second = std::max(known->second, last);
        }
    }
    return ranges;
}

PgSerialAllocator::PgSerialAllocator(PgSerialSpace &space, SerialRequest request)
    : m_space(space), m_request(std::move(request))
{
}

std::optional<std::uint64_t> PgSerialAllocator::peek(int count, SerialRefusal *refusal)
{
    // A copy, so that the count of this call does not stay in m_request for the next one.
    SerialRequest request = m_request;
    request.count = count;
    const auto firsts = m_space.peek({request}, refusal);
    return firsts ? std::optional<std::uint64_t>(firsts->front()) : std::nullopt;
}

// Each call is a transaction of its own, so fields taken through separate allocators are not all
// or none; takeTogether() is for that.
std::optional<SerialRange> PgSerialAllocator::take(int count, SerialRefusal *refusal)
{
    SerialRequest request = m_request;
    request.count = count;
    // One request gives one range on success, which is why front() has an element to return.
    const auto ranges = m_space.takeTogether({request}, refusal);
    return ranges ? std::optional<SerialRange>(ranges->front()) : std::nullopt;
}

std::optional<std::vector<SerialRange>> PgSerialSpace::takeTogether(const std::vector<SerialRequest> &requests,
                                                                    SerialRefusal *refusal)
{
    return reserve(requests, true, refusal);
}

std::optional<CounterSurvey> PgSerialSpace::survey(const SerialRequest &request)
{
    SerialRefusal refusal;
    // Unlike a take, a survey does not wait or reconnect: a lost connection gives nothing at once,
    // and the refusal's reason is dropped.
    if (!ready(&refusal))
        return std::nullopt;
    QString error;
    const NumberSpace space = request.spaceOrPlain();
    std::optional<std::uint64_t> stored;
    // Read without a lock and outside any transaction block, so this and the queries after it may
    // see different moments if another PC takes in between.
    if (!readCounter(request, false, &stored, &error))
        return std::nullopt;
    CounterSurvey survey;
    survey.started = stored.has_value();
    const NumberRun window = surveyWindow(space, request.numbering.start, request.numbering.last);
    // The same search as for a take, but over the whole window of the numbering instead of the few
    // numbers about to be taken.
    const auto ranges = issuedAhead(space, window, &error);
    if (!ranges)
        return std::nullopt;
    for (const IssuedRange &range : *ranges) {
        // A MAC field's own counter is its block's: the ranges of that
        // field's name are its own.
        if (range.field == request.field && (space.mac || range.space == space.issued))
            continue;
        // Another field of the job (a second network port's addresses):
        // the job gives both.
        if (space.companions.contains(range.field))
            continue;
        // A field with many ranges is named once, in the order it is first met.
        if (!survey.others.contains(range.field))
            survey.others << range.field;
    }
    return survey;
}
