// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QGroupBox;
class QWidget;

// What the fixed windows share about their frame under any window manager.

// Window flags of a fixed dialog with a title bar: a close button (and the
// system menu) when `closeButton`, otherwise no title-bar button at all.
// Neither has a minimise or maximise button.
Qt::WindowFlags fixedDialogFlags(bool closeButton);

// Tells the window manager too that the dialog has neither a minimise nor a
// maximise button. Call before the dialog is first shown.
void keepFromMinimising(QWidget *dialog);

// Puts the window's client area in the middle of its screen's available
// area, the same way at every showing: the window manager's frame is known
// only after a first showing, so it is left out each time.
void centreOnScreen(QWidget *window);

// Draws the group box's caption on its frame's top line, a little in from
// the left, inside the box's own rectangle, as the system's group boxes do.
void drawCaptionOnFrame(QGroupBox *group);
