// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class QWidget;

// The main window's size on its screen: it starts at the size the user left
// it at (or its default), never smaller than the default, and never larger
// than the screen's available area with the window manager's frame around
// it. On a screen too small for the default (a small screen at a large
// scale factor) the window starts as large as the area allows and may be
// made that small, so that its status bar is always on screen.

// The largest client size whose frame fits the window's available area: the
// frame is the window manager's once known, an allowance for a title bar
// and borders before.
QSize largestClientSize(const QWidget *window);

// The size to use for `wanted`, given the window's default size.
QSize sizeOnScreen(const QWidget *window, QSize wanted, QSize defaultSize);

// Moves and shrinks the window so that its frame lies within the available
// area (once the window manager has framed it).
void keepOnScreen(QWidget *window);
