// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/InputPlan.h"
#include "boxes/RunFiles.h"
#include "production/RunLogs.h"
#include "production/RunSerials.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A run on the chip as the front end was asked for it.
struct RunRequest {
    bool loads = false;       // program and verify load `input`
    InputRequest input;
    QStringList ports;        // one per box
    bool simulated = false;   // every port has a simulated box of its own
    RunFilesRequest files;    // its `input`, log and state files are filled from the input, `log` and `fields`
    std::vector<ChipField> fields;
    bool fieldsOverwrite = false; // a field may go over the file's own bytes
    QString log;              // a file or a postgresql: URI; empty: none
    DatabaseLogSettings database; // a log in a database: its spool, and how long the database may be away
    RunLogSubject subject;    // its file bytes are filled from the input
    // Why a state file cannot be kept; none when it can.
    std::function<ProductionProblem(const QString &state)> stateProblem;
    // Told at once when the log has opened (a torn last line it mended is
    // for the operator to hear before the numbers are looked at).
    std::function<void(const RunLogs &logs)> logOpened;
};

// What a run needs ready before any port opens.
struct PlannedRun {
    InputPlan input;
    RunFiles files;
    RunSerials serials;
    RunLogs logs;
    RunLogContext logContext; // what each line of the log says of the run
};

// Why a run cannot start; the front end words each part.
struct RunPlanProblem {
    enum Kind {
        Input,      // `input`
        SameDevice, // two ports open one device: `message`
        Files,      // `files`
        KeptFile,   // `clash`
        Serial,     // `serial`: a field over the file's data, or a store that gives no number
        Log,        // `log`
    };
    Kind kind = Input;
    InputPlanProblem input;
    QString message;
    RunFilesProblem files;
    KeptFileClash clash;
    SerialRefusal serial;
    LogRefusal log;
};

// The plan of a run, checked in this order: the input file (and the
// SHA-256 asked for), two ports on one device, the files to write (the log
// and the state files apart from the others), the file's load, a patch, the
// file's size, where the fields go, the log, the serial numbers (above every
// number the log holds). `checksOnly`: only what needs no port and no log
// (the devices, the files to write and the log are left out). The problem
// at the first that fails; `run` holds what was planned until then.
std::optional<RunPlanProblem> planRun(const RunRequest &request, PlannedRun &run, bool checksOnly = false);
