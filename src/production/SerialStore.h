// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/SerialAllocator.h"

#include <optional>
#include <vector>

// What a round asks of one field's numbering.
struct SerialRequest {
    QString field; // the field's name: its counter in the store
    SerialNumbering numbering;
    int count = 1;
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
