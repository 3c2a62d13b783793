// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// SimSun ("宋体") at a pixel size, falling back to a CJK font that Linux
// desktops have (WenQuanYi Micro Hei, Noto Sans CJK) when it is missing.
QFont simSunFont(int pixelSize, bool bold = false);

// The hex grid's font: SimSun, whose Latin letters are half as wide as its
// Chinese ones, falling back to a monospaced CJK font (WenQuanYi Micro Hei
// Mono, Noto Sans Mono CJK), so that sixteen characters of any byte value
// fit the character column.
QFont gridFont(int pixelSize, bool bold = false);

// "MS Sans Serif" at a pixel size, falling back to a common sans serif.
QFont msSansSerifFont(int pixelSize, bool bold = false);
