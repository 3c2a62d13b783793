// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chips/ChipCatalogue.h"
#include "production/ProductionProblem.h"
#include "production/SerialField.h"

#include <QString>

#include <vector>

// The rules a run's fields follow, checked before anything is opened; each
// gives the problem of the first field that breaks it, none otherwise.

// A field as given: its text, with its state and its end (null: not given).
struct GivenField {
    QString text;
    QString state;
    QString end;
};

// The fields `given` read in order into `fields`: each its place and
// format, its default name when it has none, where its numbers are kept and
// the last it may issue (a checksum has no numbers). Then no two fields of
// one name, nor two numbered fields on one state file (a database keeps
// every field's numbers apart, by the field's name); no field lies on
// another, and no checksum covers one computed after it.
ProductionProblem readChipFields(const std::vector<GivenField> &given, std::vector<ChipField> &fields);
// Every field, and every byte a checksum covers, lies within `chip`.
ProductionProblem fieldsFitChip(const std::vector<ChipField> &fields, const ChipRow &chip);
// The run log (empty: none) is no field's state file; one database keeps
// both the numbers and the log of a line.
ProductionProblem logApartFromState(const std::vector<ChipField> &fields, const QString &log);
