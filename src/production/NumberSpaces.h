// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/SerialField.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What a numbered field numbers, whatever it is called or how it writes
// its numbers. Every MAC address is one space: no MAC address is issued
// twice in one database or one state folder, whichever field, job or
// product takes it. A serial number belongs to its product and its field:
// two products count apart, and a field renamed or written in another
// format is still the same product's numbers.
struct NumberSpace {
    QString counter; // the key of the field's counter: the product's and field's, or the MAC address it starts at
    QString issued;  // the space its ranges are recorded in: "mac", or the counter's key
    QString product; // the job's product; empty: a run without a job
    QString field;   // the field's name
    bool mac = false;
    // The job's other numbered fields: numbers of theirs are theirs, not a
    // renamed field's.
    QStringList companions;
};

// The space of `field` in a job of `product` whose numbered fields are
// named `jobFields`.
NumberSpace numberSpaceOf(const SerialField &field, const QString &product, const QStringList &jobFields);
// The space a field given without a job or product has (a numbered field
// named `name`).
NumberSpace plainNumberSpace(const QString &name);
// The space a range recorded for a field is in: a MAC address's, or the
// product's and field's.
QString issuedSpaceOf(bool mac, const QString &product, const QString &field);
// Whether numbers recorded in `recorded` (an issued space) are ones that
// `space` must not give again: every MAC address for a MAC field; for a
// serial number, the product's numbers of its own field and of any field
// the job no longer has (a field renamed).
bool recordedAgainst(const NumberSpace &space, const QString &recorded);

// The numbers first, first + step, ... up to last.
struct NumberRun {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t step = 1;
};
// The lowest number two runs both hold; nothing when they share none.
std::optional<std::uint64_t> firstShared(const NumberRun &a, const NumberRun &b);

// A range of numbers recorded as issued, and who took it.
struct IssuedRange {
    QString space; // an issued space
    QString field; // the field's name when it was taken
    NumberRun numbers;
    QString host;
    QString run;
    QString when;  // UTC, ISO 8601
    QString where; // the database it came from, or the state file (its name in its folder)
};

// The first of `recorded` whose numbers the field of `space` would give
// again from `rest` on (its next number to its last), with the number they
// share; nothing when none would.
struct MetRange {
    IssuedRange range;
    std::uint64_t shared = 0;
};
std::optional<MetRange> firstMet(const std::vector<IssuedRange> &recorded, const NumberSpace &space,
                                 const NumberRun &rest);

// Where a field's space holds numbers it could meet, from `start` to
// `last`: every number up to its last, or for a MAC address, its vendor
// block (the 24 bits after the OUI).
NumberRun surveyWindow(const NumberSpace &space, std::uint64_t start, std::uint64_t last);

// The names of the numbered fields among `fields`.
QStringList numberedFieldNames(const std::vector<ChipField> &fields);
