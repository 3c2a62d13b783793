// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/NumberSpaces.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The numbers a run log holds, by what they number: every MAC address
// logged, whatever its field's name, and each product's serial numbers by
// field. A line's product is its "product", or for a line written before
// lines said it, its job file's name without the extension (a line
// without a job: no product). The numbers are the values logged, not
// their text: a field written in another format holds the same numbers.
class LoggedNumbers {
public:
    // The numbers of one log line.
    void add(const QJsonObject &line);

    // A logged number the field of `space` would give again from `rest` on
    // (the numbers of the job's other MAC fields are left to their stores).
    struct Met {
        std::uint64_t shared = 0;  // the first it would give again
        std::uint64_t highest = 0; // the highest logged ahead of it, up to rest.last, in the spaces it meets
        QString field;             // the field it was logged for
        bool own = false;          // logged for this very field: its product and name
    };
    std::optional<Met> firstMet(const NumberSpace &space, const NumberRun &rest);
    // The fields whose logged numbers are in the space of `space` within
    // `window` without being its own (a product other than the field's is
    // named after the field: "mac (board-b)").
    QStringList othersIn(const NumberSpace &space, const NumberRun &window) const;

private:
    void addValue(const QString &space, const QString &product, const QString &field, std::uint64_t value);

    struct Entry {
        QString space; // an issued space
        QString product;
        QString field;
        std::vector<std::uint64_t> values;
        bool sorted = true;
    };
    std::vector<Entry> m_entries;
};
