// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/NullableText.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdio>

// The version of the shape every --json output has; the JSON Schema
// docs/zazovod-cli.schema.json describes it. It grows when a member changes
// its meaning or type, not when one is added.
inline constexpr int kJsonSchemaVersion = 1;

// The object every --json output is, before its command fills it in:
//   {"schema": 1, "command": "read", "status": 0, "error": null,
//    "summary": null, "boxes": []}
// `command` empty: the command line named none that is known (null).
QJsonObject jsonOutput(const QString &command, int status);

// The output as text with a line end: indented for a person when `to` is a
// terminal, else compact on one line, for the program that reads it.
QByteArray jsonText(const QJsonObject &output, std::FILE *to);
