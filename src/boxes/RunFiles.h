// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/OutputCheck.h"

#include <QStringList>

#include <optional>

// Where a run's files go, worked out and checked before any box starts, so
// that a file that cannot be written fails before the chip is read.
struct RunFiles {
    QStringList saves;   // read: per box, the file it writes ("-": standard output)
    QStringList backups; // per box, where --backup saves the chip; empty strings without
};

// The files a run is asked to read and write, as the front end was given
// them.
struct RunFilesRequest {
    QStringList ports;        // one per box
    bool reads = false;       // a read: each box writes `save`
    QString save;             // the read's file ("-": standard output)
    bool formatGiven = false; // the format to write is given: the name's extension does not decide it
    QString backup;           // where each box saves the chip before writing it; empty: nowhere
    QString input;            // the file program or verify loads; empty: none, or standard input
    bool verifies = false;    // `input` is verified (else programmed)
    // The files kept beside the chip's: the log, and each field's serial
    // state file, in the order given (empty: none; a database is no file).
    QString log;
    QStringList serialStates;
    QString simMemory;        // the simulated chip's file; empty: none
};

// Why the files of a run cannot be; the front end words it.
struct RunFilesProblem {
    enum Kind {
        PortsAlike,            // the boxes' file names cannot be told apart: `message`
        SaveFormatUnwritten,   // `file` names a format (`format`) that is not written
        BackupFormatUnwritten, // the same for the backup
        SaveUnwritable,        // `file` cannot be written: `output`
        BackupUnwritable,      // the same for the backup
        BackupIsInput,         // the backup `file` is the file loaded, `input`
    };
    Kind kind = PortsAlike;
    QString file;
    QString format;
    OutputProblem output;
    QString input;
    QString message;
};

// Every box's file and backup, checked: the names cannot collide, each
// folder exists and takes new files, no target is a folder, and no backup
// is the file that program loads. Nothing with the problem otherwise.
std::optional<RunFiles> planRunFiles(const RunFilesRequest &request, RunFilesProblem *problem);

// What a file of the run is, for the refusal of a kept file.
enum class RunFileRole { Log, SerialState, Programmed, Verified, Read, Backup, SimMemory };

// A file kept beside the chip's that is another file of the run.
struct KeptFileClash {
    RunFileRole role; // Log or SerialState
    QString path;
    RunFileRole otherRole;
    QString otherPath;
};

// The files a run keeps beside the chip's (the log, the serial state files)
// are files of their own: neither is, by name or by device and inode, the
// file that program or verify loads, a file that read writes, a backup, the
// simulated chip's file, or the other. The clash otherwise, before anything
// has been opened for writing.
std::optional<KeptFileClash> keptFilesApart(const RunFilesRequest &request, const RunFiles &files);
