// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Texts.h"
#include "texts/WindowTexts.h"
#include "texts/Texts.h"

#include <QString>

// A text the window shows that begins with a table text (the checksum's
// panel: the caption, then the value), after the program was shown in
// another language: the same text, begun with the table text of the shown
// language instead of `from`'s. A text that does not begin so stays as it is.
QString rewordedFrom(Language from, const QString &shown, TextKey key);
QString rewordedFrom(Language from, const QString &shown, WindowText key);
