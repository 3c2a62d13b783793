// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Language.h"

#include <QString>

// Keys of the window's texts: its menus, dialogs and message boxes, which
// the command line words its outcomes with too; the texts are in
// TextTable.inc.
enum class TextKey {
#define TEXT(key, chinese, english) key,
#include "texts/TextTable.inc"
#undef TEXT
};

inline constexpr int kTextCount = 0
#define TEXT(key, chinese, english) +1
#include "texts/TextTable.inc"
#undef TEXT
    ;


// The language the program shows its texts in: Chinese until set.
void setShownLanguage(Language language);
Language shownLanguage();

// The text shown for a key, in the shown language. Look it up where it is
// used, every time.
QString Text(TextKey key);
// The text of a key in a language.
QString Text(TextKey key, Language language);

// The key's name as written in the table ("SButtonOk"), for diagnostics.
const char *textKeyName(TextKey key);
