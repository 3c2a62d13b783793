// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ChipFields.h"
#include "production/DatabaseWait.h"
#include "production/PgSerialSpace.h"
#include "production/RunLog.h"
#include "production/SerialAllocator.h"
#include "production/SerialField.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where a run's fields take their numbers from, as the front end was given
// them.
struct RunSerialsRequest {
    std::vector<ChipField> fields;
    RunLog *log = nullptr; // the run's log file: no number it holds comes again
    // Why a state file cannot be kept (the front end checks the files of a
    // run); none when it can.
    std::function<ProductionProblem(const QString &state)> stateProblem;
    QString product; // the job's product; empty: a run without a job
    // How long a database that keeps the numbers may be away before a take is refused.
    DatabaseWait databaseWait;
};

// Per field its allocator (none for a checksum), in the order of the
// fields; the line's serial space when fields keep their numbers in a
// database, and the store a round takes every numbered field from together
// when all of them are there.
struct RunSerials {
    std::vector<std::unique_ptr<SerialAllocator>> allocators;
    std::unique_ptr<PgSerialSpace> space;
    SerialStore *roundStore = nullptr;
    std::vector<std::optional<NumberSpace>> spaces; // per field: what it numbers (none for a checksum)

    // The allocators, each made and asked for one number, field after
    // field, each in its field's number space (of the product). A
    // database, one for every field kept there, is opened as the run
    // `context` names (made by `newContext` when it has no run yet), and a
    // state folder records its ranges as taken by that run too. False with
    // the refusal at the first that fails.
    bool open(const RunSerialsRequest &request, RunLogContext &context,
              const std::function<RunLogContext()> &newContext, SerialRefusal *refusal);

    // The fields as a station writes them, each with its allocator; a
    // numbered field warns once fewer than `warnBelow` numbers are left
    // (none: 10 % of its numbers).
    // What the counter of field `i` has done, for a job's check; nothing
    // for a checksum or a store that cannot say.
    std::optional<CounterSurvey> survey(std::size_t i) const;

    std::vector<StationField> stationFields(const std::vector<ChipField> &fields,
                                            std::optional<std::uint64_t> warnBelow) const;

private:
    bool openSpace(const RunSerialsRequest &request, RunLogContext &context,
                   const std::function<RunLogContext()> &newContext, SerialRefusal *refusal);
};
