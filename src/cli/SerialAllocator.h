#pragma once

#include <QString>

#include <cstdint>
#include <optional>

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

// Why no numbers came: a stable key ("serial-used-up": the numbering has
// fewer numbers left than asked for; "serial-state": the store cannot be
// read or written) and a sentence.
struct SerialRefusal {
    QString reason;
    QString message;
};

// Where serial numbers come from. A number that take() has returned is
// never returned again, by this allocator or by any other on the same
// store, whatever happens afterwards: the store has recorded it as used
// before take() returns, so that a crash at any later moment can only lose
// a number, never issue it twice. A number is spent even when the chip it
// was meant for fails.
class SerialAllocator {
public:
    virtual ~SerialAllocator() = default;

    // The next number take() would give, if `count` numbers are left;
    // nothing is taken.
    virtual std::optional<std::uint64_t> peek(int count, SerialRefusal *refusal) = 0;
    // Takes `count` consecutive numbers, all or none.
    virtual std::optional<SerialRange> take(int count, SerialRefusal *refusal) = 0;
};
