// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/WindowSize.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Before the window manager has framed the window: room for a title bar and
// borders (logical pixels, which a scale factor does not enlarge).
constexpr QSize kFrameAllowance(16, 48);

// Gives the width and height the frame adds to the client area. Before framing the difference is 0
// x 0 and the allowance is used. isEmpty() is true when either side is zero, so a frame of 0 x 30
// also gets the allowance.
QSize frameSize(const QWidget *window)
{
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    return frame.isEmpty() ? kFrameAllowance : frame;
}
} // namespace

QSize largestClientSize(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // An area of 1280 x 720 less the 16 x 48 allowance gives 1264 x 672. The floor of 1 x 1 rules
    // out a zero or negative size.
    return (screen->availableGeometry().size() - frameSize(window)).expandedTo(QSize(1, 1));
}

QSize sizeOnScreen(const QWidget *window, QSize wanted, QSize defaultSize)
{
    const QSize largest = largestClientSize(window);
    // The upper bound comes last, so the screen wins over the default: a default height of 700 is
    // cut to 672.
    return wanted.expandedTo(defaultSize).boundedTo(largest);
}

void keepOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    const QSize largest = largestClientSize(window);
    if (window->width() > largest.width() || window->height() > largest.height()) {
        // The minimum must come down first, or it would stop the resize.
        window->setMinimumSize(window->minimumSize().boundedTo(largest));
        window->resize(window->size().boundedTo(largest));
    }
    QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return;
    // A frame 40 pixels past the right edge gives a shift of -40, one 40 past the left gives +40.
    const QPoint shift(std::max(0, area.left() - frame.left()) - std::max(0, frame.right() - area.right()),
                       std::max(0, area.top() - frame.top()) - std::max(0, frame.bottom() - area.bottom()));
    window->move(window->pos() + shift);
}
