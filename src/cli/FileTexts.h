// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes/InputFile.h"
#include "boxes/InputPlan.h"
#include "boxes/InputProblem.h"
#include "boxes/OutputCheck.h"
#include "boxes/RunFiles.h"
#include "cli/Refusal.h"
#include "programmer/BoxReport.h"

#include <QString>

// The command line's words for the checks of a run's files (see
// boxes/InputFile.h, InputProblem.h, OutputCheck.h and RunFiles.h).

// Why a path cannot take a saved file ("the folder /x does not exist",
// "it is a folder", "Permission denied"); empty when it can.
QString outputProblemText(const OutputProblem &problem);
// The same, looked at now for `path`.
QString outputProblem(const QString &path);

// Why the input cannot be opened, with the system's reason in brackets:
// "there is no such file (No such file or directory)".
QString inputProblemText(const InputProblem &problem);
// Why reading an opened input failed, with the system's reason in
// brackets: "reading it failed (Input/output error)".
QString inputReadProblem(const QString &systemReason);
// Why the input named `name` could not be read.
QString inputFaultText(const QString &name, const InputFault &fault);

// What a raw binary file's size means next to the chip's, in words.
struct FileSizeVerdict {
    QString refusal;      // not empty: the command does not run
    ReportRemark warning; // a message: it runs, and the report says this
};
// How the file named `name` fits the chip, in words.
FileSizeVerdict fileSizeVerdict(const QString &name, const FileSizeFit &fit);

// Why the input cannot be run, as the refusal of the run: "file-refused",
// "job-file-changed" or, for --merge with a binary file, "usage".
Refusal inputPlanRefusal(const InputPlanProblem &problem, const InputRequest &request, const InputPlan &plan);

// Why the run's files cannot be.
QString runFilesProblemText(const RunFilesProblem &problem);
// A kept file that is another file of the run: the refusal "same-file".
Refusal keptFileRefusal(const KeptFileClash &clash);
