// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

// The number a log line gives (a serial_value, a field's value): a JSON
// number, or a string beyond 2^53, which JSON readers cannot hold exactly.
// Nothing when the line holds no such number.
inline std::optional<std::uint64_t> loggedValue(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const std::uint64_t number = value.toString().toULongLong(&ok, 10);
        return ok ? std::optional<std::uint64_t>(number) : std::nullopt;
    }
    if (value.isDouble() && value.toDouble() >= 0)
        return static_cast<std::uint64_t>(value.toInteger());
    return std::nullopt;
}
