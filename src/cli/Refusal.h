// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

// Why a run does not start: a stable key for scripts ("usage",
// "unknown-chip", "file-refused", ...) and the sentence for the operator.
struct Refusal {
    QString reason;
    QString message;
};

// A refusal of the command line as given: the key "usage".
inline Refusal usageRefusal(const QString &message)
{
    return {QStringLiteral("usage"), message};
}

// A run that does not start: a usage error, an unknown chip, a refused or
// unwritable file. As text on standard error ("zazovod-cli: why"), or with
// --json as the JSON output (see JsonOutput.h) with its error on standard
// output, so that a script reading JSON always gets JSON:
//   {"schema": 1, "command": "read", "status": 2,
//    "error": {"reason": "file-refused", "message": "why"}, "summary": null, "boxes": []}
// and then also on one line on standard error. `command`: the command's
// name, empty when none is known.
void printRefusal(std::FILE *out, std::FILE *err, bool json, const QString &command, const Refusal &refusal,
                  int status);

// printRefusal of a run that stops before any box starts, with the usage
// status, which it returns.
int refuseRun(std::FILE *out, std::FILE *err, bool json, const QString &command, const Refusal &refusal);
