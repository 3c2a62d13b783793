// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/RunSerials.h"

#include "production/FileSerialAllocator.h"
#include "production/PgConnection.h"

namespace {
// The numbers the log holds in the field's space: none it would give again
// may come.
SerialAllocator::RecordedElsewhere recordedIn(RunLog *log, const NumberSpace &space)
{
    // Holds `log` as a bare pointer, so the log must outlive the allocator; `space` is copied. The
    // log is read on at every call, so lines other runs appended meanwhile count too.
    return [log, space](const NumberRun &rest, std::optional<SerialRecord> *met, ProductionProblem *error) {
        if (!log->readNumbers(error))
            return false;
        // A number found is still a true result: `met` carries it, and stays untouched when there
        // is none. False is kept for a log that cannot be read.
        if (const std::optional<LoggedNumbers::Met> found = log->numbers().firstMet(space, rest))
            *met = SerialRecord{found->shared, found->highest, log->path(), found->field, found->own};
        return true;
    };
}

// A number as `field` writes it.
std::function<QString(std::uint64_t)> writtenBy(const SerialField &field)
{
    return [field](std::uint64_t value) { return field.text(value); };
}
} // namespace

// Finds the one database the numbered fields share and opens it. Without any it succeeds and
// leaves `space` null.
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
        // URIs are compared as text with the one found before: A, a state file, A passes, while A,
        // B is refused before anything is opened.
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
    // The space is opened under this run's id, so the id must exist first. A context that already
    // has one is kept, so that all stores name the same run.
    if (context.run.isEmpty())
        context = newContext();
    space = std::make_unique<PgSerialSpace>(uri, context.host, context.run);
    space->setWait(request.databaseWait);
    if (!space->open(refusal))
        return false;
    // A single numbered field in a state file leaves `roundStore` null, since a joint take from
    // the database would miss that field.
    if (allThere)
        roundStore = space.get();
    return true;
}

// Each numbered field's store must have a number left at least (a gang
// with fewer runs as many boxes as there are numbers for).
bool RunSerials::open(const RunSerialsRequest &request, RunLogContext &context,
                      const std::function<RunLogContext()> &newContext, SerialRefusal *refusal)
{
    // Must come before the loop, which dereferences `space` for each field kept in a database.
    if (!openSpace(request, context, newContext, refusal))
        return false;
    const QStringList names = numberedFieldNames(request.fields);
    for (const ChipField &chip : request.fields) {
        const SerialField &field = chip.field;
        if (field.isChecksum()) {
            // The empty entries keep `allocators` and `spaces` in step with the fields, so index i
            // means the same field in all three.
            allocators.push_back(nullptr);
            spaces.emplace_back();
            continue;
        }
        const NumberSpace numberSpace = numberSpaceOf(field, request.product, names);
        spaces.emplace_back(numberSpace);
        const SerialNumbering numbering{field.start, field.step, chip.last};
        if (PgConnection::isUri(chip.state)) {
            allocators.push_back(std::make_unique<PgSerialAllocator>(
                *space, SerialRequest{field.name, numbering, 1, numberSpace, writtenBy(field)}));
        } else {
            // Without a `stateProblem` callback the state counts as one that can be kept.
            ProductionProblem problem = request.stateProblem ? request.stateProblem(chip.state) : ProductionProblem();
            if (!problem.isNone()) {
                *refusal = {QStringLiteral("serial-state"),
                            {ProductionProblemKind::StateCannotKeep, {chip.state}, std::move(problem)}};
                return false;
            }
            if (context.run.isEmpty())
                context = newContext();
            auto file = std::make_unique<FileSerialAllocator>(chip.state, numbering);
            file->recordIn(numberSpace, context.host, context.run, writtenBy(field));
            // Set before the peek below, so that the first look already heeds the numbers in the
            // log.
            if (request.log)
                file->setRecordedElsewhere(recordedIn(request.log, numberSpace));
            allocators.push_back(std::move(file));
        }
        // peek() takes nothing, so a refusal at a later field has spent no number of the earlier
        // ones.
        if (!allocators.back()->peek(1, refusal))
            return false;
    }
    return true;
}

// `fields` must be the list given to open(), in the same order, because allocators and spaces are
// matched by index. The stations get bare pointers, so this object must outlive them.
std::vector<StationField> RunSerials::stationFields(const std::vector<ChipField> &fields,
                                                    std::optional<std::uint64_t> warnBelow) const
{
    std::vector<StationField> station;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ChipField &chip = fields[i];
        station.emplace_back(chip.field, allocators[i].get(), chip.last,
                             warnBelow.value_or(shiftOfNumbers(chip.field, chip.last)), spaces[i]);
    }
    return station;
}

std::optional<CounterSurvey> RunSerials::survey(std::size_t i) const
{
    // A checksum field has a null allocator and so gives nothing; `i` is not checked against the
    // size.
    return allocators[i] ? allocators[i]->survey() : std::nullopt;
}
