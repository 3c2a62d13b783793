// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/ProductionProblem.h"

#include <QJsonObject>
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
//    "overwrites": false, "pad": false, "warn": 100, "log": "run.log",
//    "operator_required": true, "product": "board-a", "lock": {...}}
//
// command (program or verify), chip, file and file_sha256 are needed; the
// rest may be left out. Paths are relative to the job file's folder. The
// program verifies what it wrote, always. The lock is JobLock.h's.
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
    bool pad = false;             // a HEX file's gaps are 0xFF: the whole chip is written
    bool renumber = false;        // a chip that holds a number of the fields may be numbered anew
    std::optional<qint64> warn;   // warn when fewer numbers than this are left
    QString log;           // the run log (a path in the job's folder, or a database); empty: none
    bool operatorRequired = false; // a run needs --operator
    QJsonObject members;   // the job as read, for its lock
    QString product;       // what the job numbers: "product", else the job file's name without its extension
    bool productGiven = false; // the job says "product"
    QStringList shifts;    // the shifts' hours ("06-14"), as --shift takes them; empty: none given
    QString spool;         // a database log's spool (a path in the job's folder); empty: the default
};

// Reads the job at `path`; nothing, with every problem found in the order
// found, when it cannot be read or does not describe a job.
std::optional<JobFile> readJobFile(const QString &path, std::vector<ProductionProblem> *problems);
