#pragma once

#include "cli/CliOptions.h"
#include "cli/Refusal.h"

#include <QStringList>

#include <optional>

// Where a run's files go, worked out and checked before any box starts, so
// that a file that cannot be written fails before the chip is read.
struct RunFiles {
    QStringList saves;   // read: per box, the file it writes ("-": standard output)
    QStringList backups; // per box, where --backup saves the chip; empty strings without
};

// Every box's file and backup, checked: the names cannot collide, each
// folder exists and takes new files, no target is a folder, and no backup
// is the file that program loads (`input`, empty for none or standard
// input). Nothing with a reason otherwise.
std::optional<RunFiles> planRunFiles(const CliOptions &options, const QString &input, QString *error);

// The files a run keeps beside the chip's (--log, --serial-state) are
// files of their own: neither is, by name or by device and inode, the file
// that program or verify loads (`input`, empty for none or standard
// input), a file that read writes, a backup, the simulated chip's file, or
// the other. The refusal (reason "same-file") otherwise, before anything
// has been opened for writing.
std::optional<Refusal> keptFilesApart(const CliOptions &options, const QString &input, const RunFiles &files);
