// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/WindowFrame.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

Qt::WindowFlags fixedDialogFlags(bool closeButton)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton)
        return flags | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // On X11 a window that asks for no title-bar function at all is given
    // every function (minimise and close included) by the window manager.
    // Asking for maximise only leaves it nothing: a window of fixed size
    // cannot be maximised, so no button is shown.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

namespace {
// Marks the dialog's native window as also of the toolbar type each time it
// is about to be mapped; see keepFromMinimising.
class ToolbarType : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            if (QWindow *window = static_cast<QWidget *>(watched)->windowHandle()) {
                // Qt's X11 window takes extra types from this property
                // (0x08: toolbar), which it reads whenever the flags change.
                window->setProperty("_q_xcb_wm_window_type", 0x08);
                const Qt::WindowFlags flags = window->flags();
                window->setFlags(flags ^ Qt::MSWindowsFixedSizeDialogHint);
                window->setFlags(flags);
            }
        }
        return false;
    }
};
} // namespace

void keepFromMinimising(QWidget *dialog)
{
    // Some X11 window managers (openbox) give every dialog a minimise button
    // whatever its hints ask for, but none to a window that is also of the
    // toolbar type. The dialog type stays in the list after it, so a window
    // manager that does not know the first type takes the second; the
    // dialog stays modal and transient for its parent.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        dialog->installEventFilter(new ToolbarType(dialog));
}

void centreOnScreen(QWidget *window)
{
    const QScreen *where = window->screen();
    if (!where)
        return;
    const QRect area = where->availableGeometry();
    const QPoint topLeft(area.x() + (area.width() - window->width()) / 2,
                         area.y() + (area.height() - window->height()) / 2);
    window->setGeometry(QRect(topLeft, window->size()));
}

void drawCaptionOnFrame(QGroupBox *group)
{
    // The frame starts half a line down, so that the caption sits on it.
    group->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 2px; }"));
}
