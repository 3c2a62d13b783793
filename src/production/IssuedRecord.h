// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/NumberSpaces.h"
#include "production/ProductionProblem.h"

#include <QString>

#include <vector>

#include <sys/types.h>

// The record of every range of numbers taken from the state files of one
// folder, FOLDER/zazovod.issued, so that a state folder keeps its numbers
// apart as the line's database does: a JSON line per range (its space and
// field, first, last and step, the host, the run, the time and the state
// file), appended and synced after the state file has moved on. Kept
// under the same rules as the files beside a state file: never through a
// symbolic link, a regular file of this user's. Its lock is an exclusive
// lock on the record itself, held from the reading to the appending, so
// that two runs on one folder never both find a range free.
//
// A last line cut short (a power loss while it was written) is a take that
// never returned: it is passed over, and the next line begins on a line of
// its own.
class IssuedRecord {
public:
    static constexpr const char *kFileName = "zazovod.issued";

    // The record of the folder that holds `statePath`.
    explicit IssuedRecord(const QString &statePath);
    ~IssuedRecord();
    IssuedRecord(const IssuedRecord &) = delete;
    IssuedRecord &operator=(const IssuedRecord &) = delete;

    const QString &path() const { return m_path; }
    // Opens (creates, when `create`) and locks the record and reads what
    // was added since the last time; false with the problem (nothing is
    // locked then). A record not there and not created holds nothing.
    bool lockAndRead(ProductionProblem *problem, bool create = true);
    // Every range recorded, once read.
    const std::vector<IssuedRange> &ranges() const { return m_ranges; }
    // Adds a range, synced; only while locked.
    bool append(const IssuedRange &range, ProductionProblem *problem);
    // Drops the lock.
    void unlock();

private:
    bool readNew(ProductionProblem *problem);

    QString m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_read = 0; // the lines before this offset are read
    qint64 m_lineNumber = 0;
    std::vector<IssuedRange> m_ranges;
};
