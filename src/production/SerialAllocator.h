// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/NumberSpaces.h"
#include "production/ProductionProblem.h"

#include <QString>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <optional>

// A number recorded outside the store (in a run log) that a field would
// give again, and where.
struct SerialRecord {
    std::uint64_t value = 0;   // the first number the field would give again
    std::uint64_t highest = 0; // the highest recorded ahead of the field, up to its last
    QString where;
    QString field;             // the field it was recorded for
    bool own = false;          // recorded for this very field (its product and name)
};

// The numbers a run may issue: from `start` on, `step` apart, none past
// `last`.
struct SerialNumbering {
    std::uint64_t start = 0;
    std::uint64_t step = 1;
    std::uint64_t last = 0;
};

// Numbers handed out together: first, first + step, ... (count of them).
struct SerialRange {
    std::uint64_t first = 0;
    std::uint64_t step = 1;
    int count = 0;

    std::uint64_t value(int i) const { return first + static_cast<std::uint64_t>(i) * step; }
};

// `count` numbers from `next` on, and the number that comes after them;
// nothing when they would pass the numbering's last, or when the number
// after them would not fit in 64 bits (the store could not keep it).
struct SerialTake {
    SerialRange range;
    std::uint64_t after = 0;
};
inline std::optional<SerialTake> takeFrom(std::uint64_t next, int count, const SerialNumbering &numbering)
{
    using Wide = unsigned __int128;
    if (count < 1)
        return std::nullopt;
    const Wide lastTaken = Wide{next} + Wide{static_cast<std::uint64_t>(count - 1)} * numbering.step;
    const Wide after = lastTaken + numbering.step;
    if (lastTaken > numbering.last || after > Wide{~std::uint64_t{0}})
        return std::nullopt;
    return SerialTake{SerialRange{next, numbering.step, count}, static_cast<std::uint64_t>(after)};
}

// Why no numbers came: a stable key ("serial-used-up": the numbering has
// fewer numbers left than asked for; "serial-state": the store cannot be
// read or written; "serial-behind": the store's next number is at or below
// one already recorded elsewhere or issued by this run; "log-unreadable":
// the record elsewhere cannot be read) and the problem itself (none for a
// numbering that is simply used up).
struct SerialRefusal {
    QString reason;
    ProductionProblem problem;
};

// Where serial numbers come from. A number that take() has returned is
// never returned again, by this allocator or by any other on the same
// store, whatever happens afterwards: the store has recorded it as used
// before take() returns, so that a crash at any later moment can only lose
// a number, never issue it twice. A number is spent even when the chip it
// was meant for fails.
//
// Nor is a number given that is already recorded in its number space (by
// value, whatever name or format it was recorded under): in the store's
// record of every range it gave (the numbers taken must meet none), in the
// record elsewhere (the run log, when there is one: the numbers the field
// would still give, from its next one to its last, must meet none, since a
// crash may have kept a number from it) or in this run's own takes. A
// store that went back (a backup restored, a copy, a file deleted under a
// running station) or a field that would give again numbers given before
// under another name is refused with "serial-behind", and nothing is
// taken. An implementation
// asks recordedMet() before it gives numbers and calls issued() with what
// it gave.
// What a field's counter has done so far, for a job's check: whether it has
// given numbers, and the fields (their names as recorded, and where) whose
// numbers are in its space from its START to its last without being its
// own: a field renamed, another product's MAC addresses, another state
// file's.
struct CounterSurvey {
    bool started = false;
    QStringList others;
};

class SerialAllocator {
public:
    virtual ~SerialAllocator() = default;

    // What its store says of its counter; nothing when it cannot say.
    virtual std::optional<CounterSurvey> survey() { return std::nullopt; }

    // The next number take() would give, if `count` numbers are left;
    // nothing is taken.
    virtual std::optional<std::uint64_t> peek(int count, SerialRefusal *refusal) = 0;
    // Takes `count` consecutive numbers, all or none.
    virtual std::optional<SerialRange> take(int count, SerialRefusal *refusal) = 0;

    // Where else the numbers used are recorded: `met` is asked before
    // every look and take for a recorded number the field would give again
    // from `rest` on (nothing: none), or fails with a reason.
    using RecordedElsewhere = std::function<bool(const NumberRun &rest, std::optional<SerialRecord> *met,
                                                 ProductionProblem *error)>;
    void setRecordedElsewhere(RecordedElsewhere met) { m_elsewhere = std::move(met); }

protected:
    // The highest number given by this run so far; nothing before the first.
    std::optional<std::uint64_t> highestIssued() const { return m_issued; }
    // A number recorded elsewhere that `rest` would give again; false,
    // with the refusal, when the record cannot be read.
    bool recordedMet(const NumberRun &rest, std::optional<SerialRecord> *met, SerialRefusal *refusal) const
    {
        ProductionProblem error;
        if (!m_elsewhere || m_elsewhere(rest, met, &error))
            return true;
        *refusal = {QStringLiteral("log-unreadable"), error};
        return false;
    }
    void issued(const SerialRange &range)
    {
        if (range.count > 0)
            m_issued = std::max(m_issued.value_or(0), range.value(range.count - 1));
    }

private:
    RecordedElsewhere m_elsewhere;
    std::optional<std::uint64_t> m_issued;
};
