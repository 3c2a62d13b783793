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
// --json as one JSON object on standard output, so that a script reading
// JSON always gets JSON:
//   {"error": "why", "reason": "file-refused", "status": 2}
// and then also on one line on standard error.
void printRefusal(std::FILE *out, std::FILE *err, bool json, const QString &reason, const QString &message,
                  int status);

// printRefusal of a run that stops before any box starts, with the usage
// status, which it returns.
int refuseRun(std::FILE *out, std::FILE *err, bool json, const Refusal &refusal);
