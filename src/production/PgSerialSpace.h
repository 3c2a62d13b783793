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
// a counter per field (table zazovod_counters, keyed by the field's name)
// and a record of every range ever issued (zazovod_issued). A round takes
// the numbers of all its fields in one transaction, all or none; the
// transaction commits before any chip is touched, so that a number is spent
// once it may reach a chip. A counter at or below the highest number issued
// for its field (a database restored from a backup, a counter set back by
// hand) is refused, as is one at or below the highest this run has taken.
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

    // Takes the numbers of every request in one transaction.
    std::optional<std::vector<SerialRange>> takeTogether(const std::vector<SerialRequest> &requests,
                                                         SerialRefusal *refusal) override;

private:
    std::optional<std::vector<SerialRange>> reserve(const std::vector<Request> &requests, bool write,
                                                    SerialRefusal *refusal);
    std::optional<std::vector<SerialRange>> reserveOnce(const std::vector<Request> &requests, bool write,
                                                        SerialRefusal *refusal);
    bool ready(SerialRefusal *refusal);

    QString m_uri;
    QString m_host;
    QString m_run;
    PgConnection m_connection;
    bool m_opened = false;
    DatabaseWait m_wait;
    std::vector<std::pair<QString, std::uint64_t>> m_highestTaken; // by field, in this run
};

// One field of a PgSerialSpace behind the allocator interface.
class PgSerialAllocator : public SerialAllocator {
public:
    PgSerialAllocator(PgSerialSpace &space, QString field, const SerialNumbering &numbering);

    std::optional<std::uint64_t> peek(int count, SerialRefusal *refusal) override;
    std::optional<SerialRange> take(int count, SerialRefusal *refusal) override;

private:
    PgSerialSpace &m_space;
    QString m_field;
    SerialNumbering m_numbering;
};
