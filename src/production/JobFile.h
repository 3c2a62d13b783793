// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A production job in one small JSON file, so that an operator runs it as
// it was written and cannot change it by a typo:
//
//   {"command": "program", "chip": "24C02",
//    "file": "board.hex", "file_sha256": "2a2e...",
//    "fields": [{"field": "dec8@0x10:1000", "state": "sn.state", "end": "1999"},
//               {"field": "mac@0xFA:00-11-22-00-00-00", "state": "mac.state"},
//               {"field": "crc16@0xFE:0x00-0xFD"}],
//    "overwrites": false, "warn": 100, "log": "run.log"}
//
// command (program or verify), chip, file and file_sha256 are needed; the
// rest may be left out. Paths are relative to the job file's folder. The
// program verifies what it wrote, always.
// A field of the job, as written; a path in the job's folder made whole.
// A member left out is a null string.
struct JobField {
    QString field;
    QString state;
    QString end;
};

struct JobFile {
    QString path;          // the job file's absolute path
    QString sha256;        // of its bytes
    QString command;       // program or verify
    QString file;          // the file to program, in the job's folder
    QString chip;
    QString fileSha256;    // the SHA-256 the file to program must have
    std::vector<JobField> fields;
    bool overwrites = false;      // the fields may be written over the file's data
    std::optional<qint64> warn;   // warn when fewer numbers than this are left
    QString log;           // the run log (a path in the job's folder, or a database); empty: none
    QString spool;         // a database log's spool (a path in the job's folder); empty: the default
};

// Reads the job at `path`; nothing, with every problem found in the order
// found, when it cannot be read or does not describe a job.
std::optional<JobFile> readJobFile(const QString &path, std::vector<ProductionProblem> *problems);
