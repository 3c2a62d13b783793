// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/OnScreen.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Watches the window's native window for its first exposure, then goes.
class ExposureWatch : public QObject {
public:
    ExposureWatch(QWidget *window, std::function<void()> then) : QObject(window), m_window(window), m_then(std::move(then))
    {
        // A widget has no windowHandle() before its native window is created, so this must run no
        // earlier than the widget's show event.
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *handle = m_window->windowHandle();
        // Qt also sends Expose when a window becomes hidden, hence the isExposed() test.
        if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            // The zero timer runs the callback after this event is handled, and drops it if the
            // window is destroyed first.
            QTimer::singleShot(0, m_window, std::move(m_then));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    std::function<void()> m_then;
};

} // namespace

void runOnceOnScreen(QWidget *window, std::function<void()> then)
{
    new ExposureWatch(window, std::move(then));
}
