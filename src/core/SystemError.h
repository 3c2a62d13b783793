// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// The system's own words for error number `error` (errno by default).
inline QString systemErrorText(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// "what: reason" for the system call `what` that has just failed.
inline QString failedCallText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), systemErrorText());
}
