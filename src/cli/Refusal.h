#pragma once

#include <QString>

#include <cstdio>

// A run that does not start: a usage error, an unknown chip, a refused or
// unwritable file. As text on standard error ("zazovod-cli: why"), or with
// --json as one JSON object on standard output, so that a script reading
// JSON always gets JSON:
//   {"error": "why", "reason": "file-refused", "status": 2}
void printRefusal(std::FILE *out, std::FILE *err, bool json, const QString &reason, const QString &message,
                  int status);
