// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/DatabaseWait.h"
#include "production/PgConnection.h"
#include "production/SerialAllocator.h"
#include "production/SerialStore.h"

#include <QString>

#include <optional>
#include <vector>

// The serial numbers of a line of several PCs, in one PostgreSQL database:
// a counter per field of a product (table zazovod_counters, keyed by the
// field's number space) and a record of every range ever issued
// (zazovod_issued), by space: "mac" for every MAC address, whichever field
// or product took it. A round takes the numbers of all its fields in one
// transaction, all or none; the transaction commits before any chip is
// touched, so that a number is spent once it may reach a chip.
//
// A take is refused when the numbers it would take meet a range already
// issued in its space: its own counter set back (a database restored from a backup, a counter set back
// by hand: "serial-behind", as is one at or below what this run has
// taken), another field's MAC addresses, or numbers the product issued
// under a name the job no longer has (a field renamed). Nothing is taken,
// and the refusal names the range and who took it.
//
// A take that loses the server (a restart) is taken again on a new
// connection, as a new transaction, until the database answers or stays
// away longer than the patience: the counter's row says what was
// committed, so a take whose COMMIT went unanswered is spent if it went
// through (its numbers never reach a chip) and was never issued if not.
class PgSerialSpace : public SerialStore {
public:
    using Request = SerialRequest;

    explicit PgSerialSpace(QString uri, QString host = {}, QString run = {});

    // Connects and checks that the line's tables are there.
    bool open(SerialRefusal *refusal);
    // How long a take waits for a database that went away.
    void setWait(DatabaseWait wait) { m_wait = std::move(wait); }

    // The first number of each field that take() would give, nothing taken.
    std::optional<std::vector<std::uint64_t>> peek(const std::vector<Request> &requests, SerialRefusal *refusal);

    // What the request's counter has done (CounterSurvey), nothing taken;
    // nothing when the database cannot say.
    std::optional<CounterSurvey> survey(const SerialRequest &request);

    // Takes the numbers of every request in one transaction.
    std::optional<std::vector<SerialRange>> takeTogether(const std::vector<SerialRequest> &requests,
                                                         SerialRefusal *refusal) override;

private:
    std::optional<std::vector<SerialRange>> reserve(const std::vector<Request> &requests, bool write,
                                                    SerialRefusal *refusal);
    std::optional<std::vector<SerialRange>> reserveOnce(const std::vector<Request> &requests, bool write,
                                                        SerialRefusal *refusal);
    bool ready(SerialRefusal *refusal);
    // The request's counter read (and, for a take, locked) in the open
    // transaction; false when the database fails.
    bool readCounter(const SerialRequest &request, bool write, std::optional<std::uint64_t> *stored, QString *error);
    // The ranges issued in the spaces recorded against the request's from
    // `rest.first` to `rest.last`; nothing when the database fails.
    std::optional<std::vector<IssuedRange>> issuedAhead(const NumberSpace &space, const NumberRun &rest,
                                                        QString *error);

    QString m_uri;
    QString m_host;
    QString m_run;
    PgConnection m_connection;
    bool m_opened = false;
    DatabaseWait m_wait;
    std::vector<std::pair<QString, std::uint64_t>> m_highestTaken; // by counter, in this run
};

// One field of a PgSerialSpace behind the allocator interface.
class PgSerialAllocator : public SerialAllocator {
public:
    PgSerialAllocator(PgSerialSpace &space, SerialRequest request);
    // A field of that name in a run without a product.
    PgSerialAllocator(PgSerialSpace &space, const QString &field, const SerialNumbering &numbering)
        : PgSerialAllocator(space, SerialRequest{field, numbering})
    {
    }

    std::optional<std::uint64_t> peek(int count, SerialRefusal *refusal) override;
    std::optional<SerialRange> take(int count, SerialRefusal *refusal) override;
    std::optional<CounterSurvey> survey() override { return m_space.survey(m_request); }

private:
    PgSerialSpace &m_space;
    SerialRequest m_request;
};
