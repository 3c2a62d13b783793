// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/SizeCheck.h"
#include "link/PortFailure.h"
#include "link/Outcome.h"
#include "serial/PortDoctor.h"

#include <QString>

#include <cstddef>

// The sentences a box run puts in its report, in the words of the front end
// that runs it: the run says what happened, the front end says it in its
// own language. Given to the run when it is made; each call gives one
// sentence.
class BoxSentences {
public:
    virtual ~BoxSentences() = default;

    // The port did not open: what the link found.
    virtual QString portNotOpened(PortFailure failure) const = 0;
    // Why the port did not open, as the port doctor found it: one line of
    // what is wrong and what to do (asked only when it found something
    // wrong).
    virtual QString portProblem(const PortDiagnosis &diagnosis) const = 0;
    // How a step ended.
    virtual QString outcome(const OperationOutcome &outcome) const = 0;
    virtual QString interruptedBeforeFirstRequest() const = 0;
    // `step`: the step's name, as in the progress lines.
    virtual QString interruptedBeforeStep(const QString &step) const = 0;
    // A second read gave the bytes of the first, or `differences` bytes
    // that differ.
    virtual QString readsAgree() const = 0;
    virtual QString readsDiffer(std::size_t differences) const = 0;
    // The backup `file` could not be written, for the save's `reason`.
    virtual QString backupNotWritten(const QString &file, const QString &reason) const = 0;
    // The chip read is blank, or looks like a chip of another size.
    virtual QString chipBlank() const = 0;
    virtual QString chipSizeSuspicion(SizeSuspicion suspicion) const = 0;
};
