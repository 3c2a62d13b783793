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

// The keys of a refusal, from the table of every key (JsonKeys.inc): its
// Refusal entries, in its order, as names and as the keys JSON carries.
#define JSON_KEY(place, name, key) JSON_KEY_##place(name, key)
#define JSON_KEY_Outcome(name, key)
#define JSON_KEY_Port(name, key)
#define JSON_KEY_Warning(name, key)
#define JSON_KEY_Note(name, key)
#define JSON_KEY_Refusal(name, key) REFUSAL_KEY(name, key)
#define REFUSAL_KEY(name, key) name,
enum class RefusalReason {
#include "cli/JsonKeys.inc"
};
#undef REFUSAL_KEY
#define REFUSAL_KEY(name, key) key,
inline constexpr const char *kRefusalKeys[] = {
#include "cli/JsonKeys.inc"
};
#undef REFUSAL_KEY
#undef JSON_KEY_Refusal
#undef JSON_KEY_Note
#undef JSON_KEY_Warning
#undef JSON_KEY_Port
#undef JSON_KEY_Outcome
#undef JSON_KEY

// The key as the JSON output carries it ("bad-value").
QString refusalKey(RefusalReason reason);

// A refusal with its key.
inline Refusal refusalFor(RefusalReason reason, const QString &message)
{
    return {refusalKey(reason), message};
}

// A command line that names no command: the key "usage".
inline Refusal usageRefusal(const QString &message)
{
    return refusalFor(RefusalReason::Usage, message);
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
