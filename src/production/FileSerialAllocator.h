// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/SerialAllocator.h"

// Serial numbers kept in a state file on this machine: the file holds the
// next number in decimal on one line (an empty or missing file: the
// numbering's start). Every take holds an exclusive lock (flock) on a lock
// file beside it, FILE.lock, so that runs on one state file take turns, and
// writes the new next number to FILE.new, syncs it, renames it over FILE
// and syncs the folder before it returns: the new number is on disk before
// any chip is touched.
//
// A state below the numbering's start moves up to the start (a new START
// skips ahead); a state above it is kept (a lower START never goes back).
// A state at or below a number the run log holds, or one this run has
// issued, is refused ("serial-behind"), naming both and how to go on.
class FileSerialAllocator : public SerialAllocator {
public:
    FileSerialAllocator(const QString &statePath, const SerialNumbering &numbering);

    std::optional<std::uint64_t> peek(int count, SerialRefusal *refusal) override;
    std::optional<SerialRange> take(int count, SerialRefusal *refusal) override;

private:
    std::optional<SerialRange> reserve(int count, bool write, SerialRefusal *refusal);
    // The refusal of `next` when it is not above every number recorded.
    std::optional<SerialRefusal> behindRecords(std::uint64_t next) const;

    QString m_state;
    SerialNumbering m_numbering;
};
