// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/RunSerials.h"

#include "production/FileSerialAllocator.h"
#include "production/PgConnection.h"

namespace {
// The highest number of `field` the log holds: no number at or below it may
// come again.
SerialAllocator::RecordedElsewhere recordedIn(RunLog *log, const SerialField &field)
{
    return [log, field](std::optional<SerialRecord> *highest, ProductionProblem *error) {
        std::optional<std::uint64_t> value;
        if (!log->highestSerial(field, &value, error))
            return false;
        if (value)
            *highest = SerialRecord{*value, log->path()};
        return true;
    };
}
} // namespace

bool RunSerials::openSpace(const RunSerialsRequest &request, RunLogContext &context,
                           const std::function<RunLogContext()> &newContext, SerialRefusal *refusal)
{
    QString uri;
    bool allThere = true;
    for (const ChipField &chip : request.fields) {
        if (chip.field.isChecksum())
            continue;
        if (!PgConnection::isUri(chip.state)) {
            allThere = false;
            continue;
        }
        if (!uri.isEmpty() && chip.state != uri) {
            *refusal = {QStringLiteral("serial-state"),
                        {ProductionProblemKind::DatabaseTwoSpaces,
                         {PgConnection::shownUri(uri), PgConnection::shownUri(chip.state)}}};
            return false;
        }
        uri = chip.state;
    }
    if (uri.isEmpty())
        return true;
    if (context.run.isEmpty())
        context = newContext();
    space = std::make_unique<PgSerialSpace>(uri, context.host, context.run);
    space->setWait(request.databaseWait);
    if (!space->open(refusal))
        return false;
    if (allThere)
        roundStore = space.get();
    return true;
}

// Each numbered field's store must have a number left at least (a gang
// with fewer runs as many boxes as there are numbers for).
bool RunSerials::open(const RunSerialsRequest &request, RunLogContext &context,
                      const std::function<RunLogContext()> &newContext, SerialRefusal *refusal)
{
    if (!openSpace(request, context, newContext, refusal))
        return false;
    for (const ChipField &chip : request.fields) {
        const SerialField &field = chip.field;
        if (field.isChecksum()) {
            allocators.push_back(nullptr);
            continue;
        }
        const SerialNumbering numbering{field.start, field.step, chip.last};
        if (PgConnection::isUri(chip.state)) {
            allocators.push_back(std::make_unique<PgSerialAllocator>(*space, field.name, numbering));
        } else {
            ProductionProblem problem = request.stateProblem ? request.stateProblem(chip.state) : ProductionProblem();
            if (!problem.isNone()) {
                *refusal = {QStringLiteral("serial-state"),
                            {ProductionProblemKind::StateCannotKeep, {chip.state}, std::move(problem)}};
                return false;
            }
            allocators.push_back(std::make_unique<FileSerialAllocator>(chip.state, numbering));
            if (request.log)
                allocators.back()->setRecordedElsewhere(recordedIn(request.log, field));
        }
        if (!allocators.back()->peek(1, refusal))
            return false;
    }
    return true;
}

std::vector<StationField> RunSerials::stationFields(const std::vector<ChipField> &fields,
                                                    std::optional<std::uint64_t> warnBelow) const
{
    std::vector<StationField> station;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ChipField &chip = fields[i];
        station.push_back({chip.field, allocators[i].get(), chip.last,
                           warnBelow.value_or(shiftOfNumbers(chip.field, chip.last))});
    }
    return station;
}
