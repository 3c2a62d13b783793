// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/IssuedRecord.h"
#include "production/NumberSpaces.h"
#include "production/SerialAllocator.h"

#include <functional>
#include <memory>

// Serial numbers kept in a state file on this machine: the file holds the
// next number in decimal on one line (an empty or missing file: the
// numbering's start).
//
// The state file is the file its name stands for: a symbolic link is
// followed once, when the allocator is made, and the link stays a link
// while the file it points to moves on. Every take holds an exclusive lock
// (flock) on a lock file beside that file, FILE.lock, so that runs on one
// state file take turns whichever name they reach it by, and writes the
// new next number to FILE.new, syncs it, renames it over FILE and syncs the
// folder before it returns: the new number is on disk before any chip is
// touched. The lock and the temporary file are never opened through a
// symbolic link, and are this user's regular files (a FILE.new found under
// the lock is a crash's, removed, unless it is a link or another's: then
// refused, and nothing written); the folder must not be writable by others.
//
// With a number space (recordIn), every range taken is also recorded in
// the folder's IssuedRecord, and a take of a number recorded there in its
// space is refused ("serial-behind"): no MAC address twice from one state
// folder, whatever the field's name or job.
//
// A state below the numbering's start moves up to the start (a new START
// skips ahead); a state above it is kept (a lower START never goes back).
// A state whose field would give again a number the run log holds, or one
// at or below what this run has issued, is refused ("serial-behind"),
// naming both and how to go on.
class FileSerialAllocator : public SerialAllocator {
public:
    FileSerialAllocator(const QString &statePath, const SerialNumbering &numbering);
    ~FileSerialAllocator() override;

    // Records every take in the folder's record, in `space`, as taken by
    // `host` in `run`; `text` writes a number as the field does.
    void recordIn(const NumberSpace &space, const QString &host, const QString &run,
                  std::function<QString(std::uint64_t)> text);

    std::optional<std::uint64_t> peek(int count, SerialRefusal *refusal) override;
    std::optional<SerialRange> take(int count, SerialRefusal *refusal) override;
    std::optional<CounterSurvey> survey() override;

    // The file the state's name stands for; empty when it cannot be told.
    const QString &statePath() const { return m_state; }

private:
    std::optional<SerialRange> reserve(int count, bool write, SerialRefusal *refusal);
    // The refusal of `next` when the field would give again a number
    // recorded, or one this run has given.
    std::optional<SerialRefusal> behindRecords(std::uint64_t next) const;
    // The refusal when the folder's record holds a number of `taking`.
    std::optional<SerialRefusal> metInFolder(const SerialRange &taking) const;
    QString written(std::uint64_t value) const;

    QString m_given;  // the state file's name as given
    QString m_state;  // the file it stands for
    ProductionProblem m_followProblem; // why it could not be told
    SerialNumbering m_numbering;
    std::optional<NumberSpace> m_space;
    QString m_host;
    QString m_run;
    std::function<QString(std::uint64_t)> m_text;
    std::unique_ptr<IssuedRecord> m_record;
};
