// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/QtLinkClock.h"

#include <QThread>

QtLinkClock::QtLinkClock(int watchdogMs) : m_interval(watchdogMs)
{
    // A coarse timer may fire up to 5 % early; the watchdog must never give
    // up on a reply before its time.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(watchdogMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { fired(); });
}

void QtLinkClock::armWatchdog()
{
    m_armedAt.start();
    m_timer.start(m_interval);
}

void QtLinkClock::fired()
{
    // Should the timer still come early, wait out the rest of the time.
    const qint64 left = m_interval - m_armedAt.elapsed();
    if (left > 0) {
        m_timer.start(static_cast<int>(left));
        return;
    }
    // Like the old component's timer it keeps firing while armed; the
    // watchdog handler disarms it when it acts.
    m_armedAt.start();
    m_timer.start(m_interval);
    if (m_handler)
        m_handler();
}

void QtLinkClock::disarmWatchdog()
{
    m_timer.stop();
}

bool QtLinkClock::watchdogArmed() const
{
    return m_timer.isActive();
}

void QtLinkClock::blockingWait(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void QtLinkClock::waitThen(int milliseconds, std::function<void()> then)
{
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &m_timer, std::move(then));
}

void QtLinkClock::setWatchdogHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}
