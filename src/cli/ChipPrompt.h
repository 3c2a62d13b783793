// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/NextChip.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

class QEventLoop;


// Asks whether another chip follows, in station mode: the question goes to
// `out`, the answer is a line read from `fd` (an empty line: next; q or
// quit: stop; anything else asks again; the end of the input: stop). What
// was typed before the question is discarded first, so that a bounced key
// or a second Enter during a round cannot answer it. The event loop runs
// while it waits, so that a signal can end the wait (cancel()).
class ChipPrompt {
public:
    ChipPrompt(int fd, std::FILE *out) : m_fd(fd), m_out(out) {}

    NextChip ask(const QString &question);
    // Ends a waiting ask() with Stop; later asks stop at once.
    void cancel();

private:
    // The next whole line in m_pending, without its end; false when none.
    bool takeLine(QByteArray *line);
    // Drops what is waiting on `fd` and in m_pending; notes the input's end.
    void discardTyped();

    int m_fd;
    std::FILE *m_out;
    QByteArray m_pending;
    bool m_ended = false;     // the input ended
    bool m_cancelled = false;
    QEventLoop *m_loop = nullptr;
};
