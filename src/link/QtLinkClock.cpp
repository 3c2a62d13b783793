#include "link/QtLinkClock.h"

#include <QThread>

QtLinkClock::QtLinkClock(int watchdogMs)
{
    m_timer.setInterval(watchdogMs);
    // Like the old component's timer it keeps firing while armed; the
    // watchdog handler disarms it when it acts.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_handler)
            m_handler();
    });
}

void QtLinkClock::armWatchdog()
{
    m_timer.start();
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
