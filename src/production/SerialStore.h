// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/NumberSpaces.h"
#include "production/SerialAllocator.h"

#include <functional>
#include <optional>
#include <vector>

// What a round asks of one field's numbering.
struct SerialRequest {
    SerialRequest() = default;
    SerialRequest(QString f, const SerialNumbering &n, int c = 1, std::optional<NumberSpace> s = std::nullopt,
                  std::function<QString(std::uint64_t)> t = {})
        : field(std::move(f)), numbering(n), count(c), space(std::move(s)), text(std::move(t))
    {
    }

    QString field; // the field's name, for people
    SerialNumbering numbering;
    int count = 1;
    // What the field numbers: its counter, and the numbers it must not give
    // again; none given: a field of that name in a run without a product.
    std::optional<NumberSpace> space;
    // A number as the field writes it, for the messages; none: decimal.
    std::function<QString(std::uint64_t)> text;

    NumberSpace spaceOrPlain() const { return space ? *space : plainNumberSpace(field); }
    QString written(std::uint64_t value) const { return text ? text(value) : QString::number(value); }
};

// A store that takes the numbers of several fields in one step, all or
// none (a database's transaction), so that a round's chips get every
// field's number or the round does not start.
class SerialStore {
public:
    virtual ~SerialStore() = default;
    virtual std::optional<std::vector<SerialRange>> takeTogether(const std::vector<SerialRequest> &requests,
                                                                 SerialRefusal *refusal) = 0;
};
