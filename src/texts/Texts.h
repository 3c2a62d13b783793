#pragma once

#include <QString>

// Keys of the text table; the texts themselves are in TextTable.inc.
enum class TextKey {
#define TEXT(key, text, english) key,
#include "texts/TextTable.inc"
#undef TEXT
};

inline constexpr int kTextCount = 0
#define TEXT(key, text, english) +1
#include "texts/TextTable.inc"
#undef TEXT
    ;

// The languages of the table: the window speaks Chinese unless its user
// asks for English; the command line chooses by the locale.
enum class Language { Chinese, English };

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
