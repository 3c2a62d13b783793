// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, built in as resources (drawn by icons/make_icons.cpp).

// Entry 0..15 of the toolbar and menu image list, 32 x 32.
QPixmap imageListPixmap(int index);
QIcon imageListIcon(int index);

// The Erase dialog's warning sign and the register dialog's picture, 32 x 32.
QPixmap warningPixmap();
QPixmap registerBitsPixmap();
// The About box logo, 136 x 72.
QPixmap logoPixmap();
// The windows' icon, in several sizes.
QIcon applicationIcon();
