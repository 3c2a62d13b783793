// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// With several boxes every box writes a file of its own (`read FILE`,
// `--backup FILE`): FILE with a name for the box's port before the
// extension. Two ports never share a name, so no box's file replaces
// another's.

// For each port the name its files carry: the port's last path component
// ("COM2", "ttyUSB1"), with as many components before it as it takes to
// tell it from the other ports, joined by '_' ("by-id_box", "other_box").
// Names are compared ignoring letter case, as some file systems do. Empty,
// with a reason, when two ports cannot be told apart that way.
QStringList portLabels(const QStringList &ports, QString *error);

// FILE with `label` before its extension: "dump.hex" and "COM2" give
// "dump-COM2.hex". A label with folders counts by its last component.
QString fileForBox(const QString &file, const QString &label);
