// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <unistd.h>

// Everything the program wrote to the terminal so far, read from the
// pseudo-terminal's master side (opened non-blocking).
inline QByteArray drain(int master)
{
    QByteArray all;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        all.append(buffer, got);
    }
    return all;
}
