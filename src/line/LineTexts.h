// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Language.h"

#include <QString>

// Keys of zazovod-line's texts; the texts are in LineTexts.inc.
enum class LineText {
#define TEXT(key, chinese, english) key,
#include "line/LineTexts.inc"
#undef TEXT
};

// A text of the dashboard in `language` (a page's reader's).
QString lineText(LineText key, Language language);
// A text of the program's own messages, in the language of its locale.
QString lineText(LineText key);
