#pragma once

#include "cli/Refusal.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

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
struct JobFile {
    QString path;          // the job file's absolute path
    QString sha256;        // of its bytes
    QString fileSha256;    // the SHA-256 the file to program must have
    QStringList arguments; // the command line the job stands for, command first
};

// Reads the job at `path`; nothing, with every reason found, when it
// cannot be read or does not describe a job.
std::optional<JobFile> readJobFile(const QString &path, QStringList *reasons);

// A command line with --job FILE: the arguments it stands for (the
// program's name, the job's command line, then the ports, --sim,
// --repeat, --repeat-count and --operator given with it) in `expanded`.
// Nothing when there is no --job; the refusal when other options or a
// command are given with it, or the job does not read.
std::optional<Refusal> expandJob(const QCommandLineParser &parser, const QString &program, QStringList *expanded,
                                 JobFile *job);
