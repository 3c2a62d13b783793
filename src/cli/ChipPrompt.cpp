// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ChipPrompt.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

bool ChipPrompt::takeLine(QByteArray *line)
{
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0)
        return false;
    *line = m_pending.left(end).trimmed();
    // What follows the line end stays for the next ask(): with an empty line and "q" buffered, the
    // first ask gives Next, the second Stop.
    m_pending.remove(0, end + 1);
    return true;
}

void ChipPrompt::discardTyped()
{
    m_pending.clear();
    // A terminal also drops a line not ended yet.
    if (::isatty(m_fd) == 1)
        ::tcflush(m_fd, TCIFLUSH);
    for (;;) {
        pollfd waiting{m_fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (waiting.revents & (POLLIN | POLLHUP)) == 0)
            return;
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_ended = n == 0 || errno != EAGAIN;
            return;
        }
    }
}

NextChip ChipPrompt::ask(const QString &question)
{
    // What was typed before the question (while a round ran) answers
    // nothing: one insertion, one round.
    discardTyped();
    for (;;) {
        if (m_cancelled)
            return NextChip::Stop;
        std::fputs(question.toLocal8Bit().constData(), m_out);
        std::fflush(m_out);
        QByteArray line;
        while (!takeLine(&line)) {
            if (m_ended || m_cancelled)
                return NextChip::Stop;
            // Wait for input with the event loop running.
            QEventLoop loop;
            QSocketNotifier notifier(m_fd, QSocketNotifier::Read);
            QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
                char buffer[256];
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0)
                    m_pending.append(buffer, n);
                else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                    m_ended = true;
                loop.quit();
            });
            m_loop = &loop;
            loop.exec();
            m_loop = nullptr;
        }
        // A terminal echoes the answer and its line end; elsewhere the
        // next text starts a line of its own.
        if (::isatty(m_fd) != 1) {
            std::fputc('\n', m_out);
            std::fflush(m_out);
        }
        const QByteArray answer = line.toLower();
        if (answer.isEmpty())
            return NextChip::Next;
        if (answer == "q" || answer == "quit")
            return NextChip::Stop;
    }
}

void ChipPrompt::cancel()
{
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}
