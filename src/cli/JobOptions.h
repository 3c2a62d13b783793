// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Refusal.h"
#include "production/JobFile.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// The command line a job stands for, command first: the command, the file,
// --chip, each field's --serial (--serial-state, --serial-end),
// --serial-overwrites, --serial-warn and --log.
QStringList jobArguments(const JobFile &job);

// A command line with --job FILE: the arguments it stands for (the
// program's name, the job's command line, then the ports, --sim,
// --repeat, --repeat-count, --operator and --db-wait given with it) in `expanded`.
// Nothing when there is no --job; the refusal when other options or a
// command are given with it, the job does not read, its lock does not
// hold with the key of --key or the setting JobKey (JobKeys.h), or it
// needs an operator's name and --operator is not given.
std::optional<Refusal> expandJob(const QCommandLineParser &parser, const QString &program, QStringList *expanded,
                                 JobFile *job);
