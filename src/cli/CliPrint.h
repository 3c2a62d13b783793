#pragma once

#include <QString>

#include <cstdio>

// Writes `text` to `to` in the locale's encoding, at once.
void printText(std::FILE *to, const QString &text);

// A line for the operator on standard error: "zazovod-cli: message".
void printNote(std::FILE *err, const QString &message);
