// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliCommands.h"
#include "cli/Reports.h"
#include "production/LogTally.h"
#include "production/SerialField.h"

#include <QString>
#include <QStringList>

#include <optional>

// A command line that makes sense.
struct CliOptions {
    const CliCommandInfo *command = nullptr;
    QString file;                  // read, program, verify; "-": standard output (read) or input
    std::uint8_t registerValue = 0; // reg-write
    QString pattern;               // chips: the chips to list; empty: all
    const ChipRow *chip = nullptr;
    QStringList ports;             // at least one for a chip command
    bool sim = false;
    QString simMemory;
    bool verifyAfterProgram = false;
    bool readTwice = false;        // read --verify: read the chip a second time and compare
    bool onlyChanged = false;
    bool merge = false;            // program a HEX file over the chip's own bytes where it has no data
    bool pad = false;              // program, verify: a HEX file's gaps are 0xFF, the whole chip is written
    QString backup;                // program, erase: save the chip's contents here first
    bool allowLargerFile = false;  // program, verify: a binary file larger than the chip gives its first bytes
    bool allowEmpty = false;       // program, verify: an empty file or a HEX file without data is taken
    bool ignoreChecksums = false;  // program, verify: a HEX record's wrong checksum passes
    bool json = false;
    bool progress = false;         // progress on standard error also when it is no terminal
    bool quiet = false;            // nothing on standard error but errors; the text report only of failures
    bool verbose = false;          // each port's device, the settling wait, what a failing box answered
    std::optional<bool> hexFormat; // --format: Intel HEX (true) or raw binary (false) whatever the extension
    std::vector<ChipField> fields; // program: the --serial fields written into each chip, in order
    bool fieldsOverwrite = false;  // --serial-overwrites: a field may replace the file's own bytes
    std::optional<std::uint64_t> serialWarn; // --serial-warn N: warn with fewer numbers left; none: 10 % of the range
    QString job;                   // --job: the job file's absolute path; empty: none
    QString jobSha256;             // --job: the job file's SHA-256
    QString fileSha256;            // --job: the SHA-256 FILE must have
    QString jobKey;                // --key: job-check's and job-lock's key file; empty: the setting's
    QString product;               // --job: the product it numbers; empty: no job
    QString log;                   // a JSON line per chip appended here; empty: none
    QString spool;                 // --spool: a database log's lines are kept here first (report: the spool
                                   // to check); empty: the default
    int databaseWait = 60;         // --db-wait: the seconds the line's database may be away
    QString stationRole;           // db-init --station-role: the role the stations connect as
    QString reader;                // db-init --reader: the role the dashboard reads as
    QString operatorName;          // who runs the line, for the log; empty: not said
    bool repeat = false;           // station mode, asking before each next chip
    int repeatCount = 0;           // station mode, this many chips without asking; 0: not
    bool quietBell = false;        // station mode: no terminal bell on a failure
    bool renumber = false;         // a chip that already holds a number of the fields is numbered anew
    std::optional<int> maxMismatches; // the differences a report lists per box; 0: all; none: the default
    std::vector<ShiftHours> shifts; // --shift: the shifts' hours; empty: one a day
    struct ReportAsked {
        LineWindow window;          // --since, --until
        QString chip;               // --chip-history: the chip's serial, MAC or digest; empty: none
        bool csv = false;           // --csv: one table as CSV
        QString table;              // --table: which one; empty: the stations
    } report;

    // The differences the text report lists per box (0: all).
    int textDifferences() const { return maxMismatches.value_or(kTextReportDifferences); }

    // Chip after chip on the open ports.
    bool station() const { return repeat || repeatCount > 0; }
    // program and verify load FILE.
    bool loadsFile() const
    {
        return command->command == CliCommand::Program || command->command == CliCommand::Verify;
    }

    // The steps a box runs for this command line; `patch`: the file defines
    // only part of the chip and is not padded.
    std::vector<BoxStep> steps(bool patch = false) const;
};
